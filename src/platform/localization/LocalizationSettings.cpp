/*
 * Collects locales, tables and a chosen locale, then serves texts by looking up selected_'s
 * identifier in tables_ and the key in that table. The begun_ and initialized_ flags split its
 * life in two: until run() finds begun_ set and calls complete(), addLocale(), setTable() and
 * setSelectedLocale() merely store what they are given; afterwards the same calls load a table or
 * tell the change listeners straight away. Listeners run synchronously inside the call that
 * triggers them.
 */
#include "platform/localization/LocalizationSettings.h"

#include <algorithm>

#include "platform/engine/Log.h"

namespace pk::loc {

LocalizationSettings& LocalizationSettings::current() { return Engine::current().system<LocalizationSettings>(); }

void LocalizationSettings::addLocale(const Locale& locale) {
    if (!locale.valid()) {
        Log::error("A locale without an identifier cannot be added to the localisation settings");
        return;
    }
    // Equality looks at the identifier alone, so adding "en" again under another display name
    // keeps the first entry and its name.
    if (std::find(locales_.begin(), locales_.end(), locale) != locales_.end()) return;
    locales_.push_back(locale);
    if (initialized_) loadTable(locale);
}

Locale LocalizationSettings::locale(const std::string& identifier) const {
    for (const Locale& l : locales_)
        if (l.identifier == identifier) return l;
    return Locale();
}

void LocalizationSettings::setTable(const std::string& identifier, StringTable table) {
    tables_[identifier] = std::move(table);
    // Texts already on screen come from the old table, so replacing the active locale's table
    // counts as a change although selected_ stays the same.
    if (initialized_ && selected_.identifier == identifier) notifyChanged();
}

void LocalizationSettings::initialize() {
    if (begun_) return;
    begun_ = true;
}

int LocalizationSettings::onInitialized(InitListener listener) {
    const int id = nextId_++;
    // A late listener runs here and is not stored; its id then matches no entry, so passing it to
    // removeListener() does nothing.
    if (initialized_) {
        listener();
        return id;
    }
    initListeners_.emplace_back(id, std::move(listener));
    return id;
}

void LocalizationSettings::setSelectedLocale(const Locale& locale) {
    if (std::find(locales_.begin(), locales_.end(), locale) == locales_.end()) {
        Log::error("Locale \"" + locale.identifier + "\" is not one of the available locales; the active locale stays \"" +
                   selected_.identifier + "\"");
        return;
    }
    if (locale == selected_) return;
    selected_ = locale;
    // Before initialisation the choice is kept and announced once the tables are in.
    if (initialized_) notifyChanged();
}

int LocalizationSettings::onSelectedLocaleChanged(LocaleListener listener) {
    const int id = nextId_++;
    changeListeners_.emplace_back(id, std::move(listener));
    return id;
}

void LocalizationSettings::removeListener(int id) {
    // Both lists draw ids from nextId_, so an id occurs in at most one of them and erasing from
    // both cannot hit a stranger.
    std::erase_if(initListeners_, [id](const auto& e) { return e.first == id; });
    std::erase_if(changeListeners_, [id](const auto& e) { return e.first == id; });
}

// The pointer leads into the stored table, so use it before that table is replaced through
// setTable().
const std::string* LocalizationSettings::find(const std::string& key) const {
    if (!initialized_ || !selected_.valid()) return nullptr;
    auto it = tables_.find(selected_.identifier);
    return it == tables_.end() ? nullptr : it->second.find(key);
}

std::string LocalizationSettings::text(const std::string& key) const {
    const std::string* found = find(key);
    return found ? *found : key;
}

void LocalizationSettings::run(double) {
    // At the animation step of the frame that began it (or of the next one when begun between
    // frames), whatever the time scale: code that began it sees it done on its next frame.
    if (begun_ && !initialized_) complete();
}

void LocalizationSettings::loadTable(const Locale& locale) {
    if (tables_.count(locale.identifier)) return;  // given in code
    if (tableFolder_.empty()) {
        Log::error("No folder is set for the text tables; texts of \"" + locale.identifier + "\" show as their keys");
        // Storing an empty table marks the locale as handled: the count() test above then stops a
        // second attempt and a second log line.
        tables_[locale.identifier] = StringTable();
        return;
    }
    tables_[locale.identifier] = StringTable::fromFile(tableFolder_ + "/" + locale.identifier + ".json");
}

void LocalizationSettings::complete() {
    for (const Locale& l : locales_) loadTable(l);
    if (!selected_.valid() && !locales_.empty()) selected_ = locales_.front();
    // Set before any listener runs, because find() returns nullptr until then and a listener that
    // looks up a text would get nothing.
    initialized_ = true;
    Log::info("Localisation ready: " + std::to_string(locales_.size()) + " locales, active \"" + selected_.identifier +
              "\"");
    // Moved out first so that the loop does not walk a member that a listener could alter through
    // removeListener().
    auto done = std::move(initListeners_);
    initListeners_.clear();
    for (auto& [id, listener] : done) listener();
    if (selected_.valid()) notifyChanged();
}

void LocalizationSettings::notifyChanged() {
    // A snapshot: a listener may add or remove listeners.
    const auto listeners = changeListeners_;
    const Locale active = selected_;
    for (const auto& entry : listeners) {
        const auto id = entry.first;  // a plain copy: clang 14 cannot capture a structured binding
        // Looked up anew before each call, since an earlier listener may have removed this one;
        // one added meanwhile is not in the snapshot and waits for the next change.
        bool stillThere = std::any_of(changeListeners_.begin(), changeListeners_.end(),
                                      [id](const auto& e) { return e.first == id; });
        if (stillThere) entry.second(active);
    }
}

}  // namespace pk::loc
