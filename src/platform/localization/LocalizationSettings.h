#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/localization/Locale.h"
#include "platform/localization/StringTable.h"

namespace pk::loc {

// The localisation package's settings object: which locales exist, where their tables are,
// whether the package has finished initialising, and which locale is active. One per engine
// (reached through current()), so every test's engine starts from nothing.
//
// Initialisation is begun by the first initialize() and completes at the next animation step
// of the frame, never inside the call that began it: code that fetched the settings must wait
// for the done notice, as it would with a package that loads its tables in the background.
// On completion the tables of the available locales are read, the first available locale
// becomes active when none was chosen, the done listeners run, then the change listeners
// (so texts fill in).
class LocalizationSettings : public EngineSystem {
public:
    using InitListener = std::function<void()>;
    using LocaleListener = std::function<void(const Locale&)>;

    // The settings object of the current engine.
    static LocalizationSettings& current();

    // --- configuration (scene data) ------------------------------------------------------
    // Tables are read from `<folder>/<identifier>.json`.
    void setTableFolder(std::string folder) { tableFolder_ = std::move(folder); }
    const std::string& tableFolder() const { return tableFolder_; }
    // Adds a locale (again: ignored). Added after initialisation, its table is read at once.
    void addLocale(const Locale& locale);
    const std::vector<Locale>& availableLocales() const { return locales_; }
    // The available locale with this identifier (an invalid Locale when there is none).
    Locale locale(const std::string& identifier) const;
    // Replaces a locale's table (tests, texts made in code).
    void setTable(const std::string& identifier, StringTable table);

    // --- initialisation ------------------------------------------------------------------
    void initialize();
    bool isInitializing() const { return begun_ && !initialized_; }
    bool isInitialized() const { return initialized_; }
    // Runs `listener` once initialisation is done (at once when it already is). Returns an id.
    int onInitialized(InitListener listener);

    // --- the active locale ---------------------------------------------------------------
    // A locale that is not available is logged and ignored. Choosing the active one again
    // tells nobody.
    void setSelectedLocale(const Locale& locale);
    const Locale& selectedLocale() const { return selected_; }
    int onSelectedLocaleChanged(LocaleListener listener);
    void removeListener(int id);

    // The active locale's text for `key`; nullptr when there is none (no locale, no table,
    // no such key).
    const std::string* find(const std::string& key) const;
    // The text, or the key itself when there is none.
    std::string text(const std::string& key) const;

    void run(double dt) override;

private:
    void complete();
    void loadTable(const Locale& locale);
    void notifyChanged();

    std::string tableFolder_;
    std::vector<Locale> locales_;
    std::map<std::string, StringTable> tables_;
    Locale selected_;
    bool begun_ = false;
    bool initialized_ = false;
    int nextId_ = 1;
    std::vector<std::pair<int, InitListener>> initListeners_;
    std::vector<std::pair<int, LocaleListener>> changeListeners_;
};

}  // namespace pk::loc
