#include "app/Options.h"

namespace app {

namespace {

// Options that take a value, and where the value goes.
std::string* valueSlot(Options& options, const std::string& name) {
    if (name == "--data-dir") return &options.dataDir;
    if (name == "--scene") return &options.scene;
    return nullptr;
}

ParsedOptions refuse(std::string why) { return ParsedOptions{std::nullopt, std::move(why)}; }

}  // namespace

ParsedOptions parseOptions(const std::vector<std::string>& args) {
    Options options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const auto eq = arg.find('=');
        const bool inlineValue = arg.rfind("--", 0) == 0 && eq != std::string::npos;
        const std::string name = inlineValue ? arg.substr(0, eq) : arg;

        if (name == "--help" || name == "-h") {
            if (inlineValue) return refuse("option --help takes no value");
            options.help = true;
            return ParsedOptions{options, {}};
        }
        if (name == "--headless" || name == "--automation" || name == "--bot") {
            if (inlineValue) return refuse("option " + name + " takes no value");
            (name == "--headless" ? options.headless : name == "--bot" ? options.bot : options.automation) = true;
            continue;
        }
        if (std::string* slot = valueSlot(options, name)) {
            std::string value;
            if (inlineValue) {
                value = arg.substr(eq + 1);
            } else if (i + 1 < args.size()) {
                value = args[++i];
            } else {
                return refuse("option " + name + " needs a value");
            }
            if (value.empty()) return refuse("option " + name + " needs a non-empty value");
            *slot = value;
            continue;
        }
        if (arg.rfind("-", 0) == 0) return refuse("unknown option " + arg);
        return refuse("unexpected argument \"" + arg + "\"");
    }
    return ParsedOptions{options, {}};
}

std::string usageText() {
    return "Usage: parkline [options]\n"
           "\n"
           "Options:\n"
           "  --headless             run without a window or sound device\n"
           "  --automation           with --headless: read one JSON command per line on standard\n"
           "                         input and answer one JSON line each on standard output\n"
           "  --data-dir DIR         where the stored settings and the log live\n"
           "                         (default: $PARKLINE_DATA_DIR, else the XDG data folder)\n"
           "  --scene NAME_OR_INDEX  start in this scene instead of the splash\n"
           "  --bot                  with --scene: the autoplay bot drives the level; headless, it\n"
           "                         plays as fast as it can, prints the result and exits 0 on a win\n"
           "  --help                 show this text\n"
           "\n"
           "Exit codes: 0 on quit or end of input, 2 for a bad command line or an unknown scene,\n"
           "1 for a level the bot did not win.\n";
}

}  // namespace app
