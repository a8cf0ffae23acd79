#pragma once
#include <optional>
#include <string>
#include <vector>

namespace app {

// What the command line asked for. Paths are kept as given; the data folder is resolved
// later (pk::resolveDataFolder also looks at PARKLINE_DATA_DIR and the XDG folders).
struct Options {
    bool headless = false;
    bool automation = false;
    bool help = false;
    bool bot = false;     // the autoplay bot drives the start scene's level
    std::string dataDir;  // "" when not given
    std::string scene;    // a scene name or build index; "" for the splash
    int windowWidth = 1280;  // --window WxH, in pixels
    int windowHeight = 720;

    bool operator==(const Options&) const = default;
};

// Either the options or the reason the command line was refused (exit code 2).
struct ParsedOptions {
    std::optional<Options> options;
    std::string error;

    bool ok() const { return options.has_value(); }
};

// `args` are the arguments after the program name. Values may follow as the next argument
// or after '=' ("--scene=MainMenu"). "--help" wins over anything after it.
ParsedOptions parseOptions(const std::vector<std::string>& args);

// The text --help prints.
std::string usageText();

}  // namespace app
