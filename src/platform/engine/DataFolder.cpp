/*
 * Chooses the folder for the game's files and creates it on request. resolveDataFolder only builds
 * a path, so ensureFolder must succeed before anything is written there.
 */
#include "platform/engine/DataFolder.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/engine/Log.h"

namespace pk {
namespace fs = std::filesystem;

namespace {
std::string envOrEmpty(const char* name) {
    // getenv gives null for an unset variable, which std::string cannot be built from. Unset and
    // empty look alike to the caller, so both fall through to the next choice.
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}
}  // namespace

std::string resolveDataFolder(const std::string& option) {
    if (!option.empty()) return option;
    if (auto dir = envOrEmpty("PARKLINE_DATA_DIR"); !dir.empty()) return dir;
    // A relative XDG_DATA_HOME is invalid and must be ignored, otherwise the folder
    // would move with the working directory.
    if (auto xdg = envOrEmpty("XDG_DATA_HOME"); !xdg.empty() && fs::path(xdg).is_absolute())
        return (fs::path(xdg) / "parkline").string();
    if (auto home = envOrEmpty("HOME"); !home.empty())
        return (fs::path(home) / ".local" / "share" / "parkline").string();
    return "./parkline-data";
}

bool ensureFolder(const std::string& folder) {
    if (folder.empty()) {
        Log::error("No data folder was given, so none could be made");
        return false;
    }
    std::error_code ec;
    if (fs::is_directory(folder, ec)) return true;
    // This overwrites what the check above left in ec, so the log tells why creation failed.
    // Success is judged by looking again, so a folder another process has just made counts.
    fs::create_directories(folder, ec);
    if (fs::is_directory(folder)) return true;
    Log::error("Data folder " + folder + " could not be made (" +
               (ec ? ec.message() : std::string("something that is not a folder is in the way")) + ")");
    return false;
}

}  // namespace pk
