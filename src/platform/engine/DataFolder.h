#pragma once
#include <string>

namespace pk {

// File name of the stored settings inside the data folder.
constexpr const char* kSettingsFileName = "settings.db";

// Where the game keeps its files. First that is set wins: a non-empty `option` (command line),
// PARKLINE_DATA_DIR, $XDG_DATA_HOME/parkline (absolute paths only, as XDG asks),
// $HOME/.local/share/parkline, and ./parkline-data when there is no home folder at all.
std::string resolveDataFolder(const std::string& option);

// Creates the folder and any missing parents. True if it exists as a folder afterwards;
// on failure logs why and returns false.
bool ensureFolder(const std::string& folder);

}  // namespace pk
