/*
 * Turns the argument list into either a full Options value or one refusal message. parseOptions
 * walks the arguments left to right, splits "--name=value", and tries the flags first, then
 * --window, then the options valueSlot knows. The first argument that cannot be accepted ends the
 * parse through refuse, so a half-filled Options is not handed out. When an option is repeated,
 * the later value replaces the earlier one.
 */
#include "app/Options.h"

namespace app {

namespace {

// Options that take a value, and where the value goes.
std::string* valueSlot(Options& options, const std::string& name) {
    // The pointer goes into the caller's Options, so it is good only while that object lives. A
    // name added here gets both spellings and the empty-value check from parseOptions.
    if (name == "--data-dir") return &options.dataDir;
    if (name == "--scene") return &options.scene;
    return nullptr;
}

ParsedOptions refuse(std::string why) { return ParsedOptions{std::nullopt, std::move(why)}; }

// "1280x720": both sides whole numbers from 64 to 16384.
bool parseWindowSize(const std::string& value, int& width, int& height) {
    const auto x = value.find('x');
    // An empty side ("x720", "1280x") stops here, so std::stoi below does not get an empty string.
    if (x == std::string::npos || x == 0 || x + 1 >= value.size()) return false;
    const std::string w = value.substr(0, x), h = value.substr(x + 1);
    // Five digits at most keeps std::stoi in range (99999 at the largest). Digits only also
    // refuses signs and a second 'x': "1280x720x2" leaves "720x2" as the height.
    for (const std::string* side : {&w, &h})
        if (side->size() > 5 || side->find_first_not_of("0123456789") != std::string::npos) return false;
    width = std::stoi(w);
    height = std::stoi(h);
    return width >= 64 && height >= 64 && width <= 16384 && height <= 16384;
}

}  // namespace

ParsedOptions parseOptions(const std::vector<std::string>& args) {
    Options options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const auto eq = arg.find('=');
        // The split is at the first '=', so "--scene=a=b" gives the value "a=b". A single-dash
        // argument is not split: "-h=1" stays whole and is refused as unknown.
        const bool inlineValue = arg.rfind("--", 0) == 0 && eq != std::string::npos;
        const std::string name = inlineValue ? arg.substr(0, eq) : arg;

        if (name == "--help" || name == "-h") {
            if (inlineValue) return refuse("option --help takes no value");
            options.help = true;
            // Arguments after --help stay unread, but a bad one before it has already been
            // refused.
            return ParsedOptions{options, {}};
        }
        if (name == "--headless" || name == "--automation" || name == "--bot") {
            if (inlineValue) return refuse("option " + name + " takes no value");
            (name == "--headless" ? options.headless : name == "--bot" ? options.bot : options.automation) = true;
            continue;
        }
        if (name == "--window") {
            std::string value;
            if (inlineValue) value = arg.substr(eq + 1);
            else if (i + 1 < args.size()) value = args[++i];
            else return refuse("option --window needs a value");
            if (!parseWindowSize(value, options.windowWidth, options.windowHeight))
                return refuse("option --window needs WIDTHxHEIGHT in pixels, each 64 to 16384 (got \"" + value + "\")");
            continue;
        }
        if (std::string* slot = valueSlot(options, name)) {
            std::string value;
            if (inlineValue) {
                value = arg.substr(eq + 1);
            } else if (i + 1 < args.size()) {
                // The next argument is taken whatever it looks like: "--scene --bot" starts in a
                // scene called "--bot". Stepping i keeps the loop from reading it again as an
                // option.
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
           "  --automation           read one JSON command per line on standard input and answer\n"
           "                         one JSON line each on standard output (windowed: a frame is\n"
           "                         drawn only when a screenshot or rect asks)\n"
           "  --window WxH           the window's size in pixels (default 1280x720)\n"
           "  --data-dir DIR         where the stored settings and the log live\n"
           "                         (default: $PARKLINE_DATA_DIR, else the XDG data folder)\n"
           "  --scene NAME_OR_INDEX  start in this scene instead of the splash\n"
           "  --bot                  with --scene: the autoplay bot drives the level; headless, it\n"
           "                         plays as fast as it can, prints the result and exits 0 on a win;\n"
           "                         with --automation it drives while the script steps the frames\n"
           "  --help                 show this text\n"
           "\n"
           "Exit codes: 0 on quit or end of input, 2 for a bad command line or an unknown scene,\n"
           "1 for a level the bot did not win.\n";
}

}  // namespace app
