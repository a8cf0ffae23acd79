/*
 * Finds a key's text in the current language table, then in an English file loaded once on the
 * first miss, else returns the key.
 */
#include "level/Words.h"

#include "platform/localization/LocalizationSettings.h"
#include "platform/localization/StringTable.h"

std::string words(const std::string& key) {
    if (const std::string* t = pk::loc::LocalizationSettings::current().find(key)) return *t;
    static const pk::loc::StringTable english =
        pk::loc::StringTable::fromFile(std::string(PARKLINE_DATA_ROOT) + "/texts/en.json");
    if (const std::string* t = english.find(key)) return *t;
    return key;
}
