// The settings dialog: switches, volumes and the vehicle-sound level, the language, and the
// control layout restored at menu start and chosen with the toggles.
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "MainMenuFixture.h"
#include "platform/localization/LocalizationSettings.h"
#include "platform/localization/LocalizedText.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"

namespace {

// Drives the menu's settings through its handlers and widgets, then compares the stored settings,
// the in-memory player data, the audio sources and the widgets themselves. A typical test launches
// the menu, changes something and reads the result back; the restore tests write the store first,
// refresh the data object and reload the menu, so that start-up code has to rebuild the widgets.
// Audio sources are addressed by index: 0 is the music, 1 and 2 the sound. The store and the audio
// manager are shared state, so the cases inside one test run in order on whatever the previous
// case left.
class SettingsDialogTest : public MainMenuFixture {
protected:
    pk::AudioSource& source(int i) { return *AudioManager::Instance->audios[static_cast<std::size_t>(i)]; }
    // The lookup is itself an expectation because a failed one could leave the initial 0.0f, which
    // is also the level expected at full volume and would pass unnoticed.
    float vehicleDecibels() {
        float value = 0.0f;
        EXPECT_TRUE(AudioManager::Instance->Kestrel_Audio->getFloat("KestrelVolume", value));
        return value;
    }
    pk::Toggle& toggle(const std::string& name) { return *at("Canvas/SettingsDialog/Controls/" + name).get<pk::Toggle>(); }
    // Joins the names of the toggles that are on in a fixed order: SRHS and BRHS together give
    // "SRHS,BRHS", none gives an empty string. Comparing the whole string therefore also proves
    // that no other toggle is on.
    std::string onToggles() {
        std::string on;
        for (const char* n : {"SLHS", "SRHS", "BLHS", "BRHS"})
            if (toggle(n).isOn()) on += (on.empty() ? "" : ",") + std::string(n);
        return on;
    }
};

TEST_F(SettingsDialogTest, OpensAndCloses) {
    launchMenu();
    EXPECT_FALSE(active("Canvas/SettingsDialog"));
    menu().settings();
    EXPECT_TRUE(active("Canvas/SettingsDialog"));
    menu().settingsOff();
    EXPECT_FALSE(active("Canvas/SettingsDialog"));
}

// The "Controls and view" page: reached from the front page, back to it, closed with the
// dialog, and the dialog always reopens on the front page.
TEST_F(SettingsDialogTest, ControlsAndViewPageOpensGoesBackAndCloses) {
    launchMenu();
    const std::string page = "Canvas/SettingsDialog/ControlsView";
    // The ASSERT returns from this lambda only, so after a missing button the test body carries on
    // with its next step.
    auto press = [&](const std::string& path) {
        pk::Button* b = at(path).get<pk::Button>();
        ASSERT_NE(b, nullptr) << path;
        EXPECT_TRUE(b->click()) << path;
    };
    menu().settings();
    EXPECT_FALSE(active(page));
    press("Canvas/SettingsDialog/ControlsAndView");
    EXPECT_TRUE(active(page));
    press(page + "/Back");
    EXPECT_FALSE(active(page));
    EXPECT_TRUE(active("Canvas/SettingsDialog"));
    // Opens the page a second time so that the dialog is closed with the page still showing;
    // otherwise the reopening check below would prove nothing.
    press("Canvas/SettingsDialog/ControlsAndView");
    press(page + "/Close");
    EXPECT_FALSE(active("Canvas/SettingsDialog"));
    menu().settings();
    EXPECT_FALSE(active(page)) << "the dialog reopens on its front page";
}

TEST_F(SettingsDialogTest, EachSwitchPressedTwiceComesBack) {
    // Member pointers let one loop body cover both switches: the handler to press, the sources it
    // mutes, and the image with its on and off sprites.
    struct Case {
        const char* key;
        void (UIController::*press)();
        std::vector<int> sources;
        std::string UIController::*on;
        std::string UIController::*off;
        pk::Ref<pk::Image> UIController::*face;
    };
    const Case cases[] = {
        {"Sound", &UIController::SoundBtn, {1, 2}, &UIController::soundOn, &UIController::soundOff, &UIController::sound},
        {"Music", &UIController::MusicBtn, {0}, &UIController::musicOn, &UIController::musicOff, &UIController::music},
    };
    launchMenu();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // The loop expects 0 and then 1, which holds only when the switch starts on.
        ASSERT_EQ(pk::settings().getInt(c.key), 1);
        for (int expected : {0, 1}) {
            (menu().*c.press)();
            EXPECT_EQ(pk::settings().getInt(c.key), expected);
            // Mute is the inverse of the stored value: a stored 0 means muted. The sound switch
            // has to move sources 1 and 2 together.
            for (int s : c.sources) EXPECT_EQ(source(s).mute, expected == 0) << "source " << s;
            EXPECT_EQ((menu().*c.face)->sprite(), expected ? menu().*c.on : menu().*c.off);
        }
    }
    // The in-memory copy must have followed both presses, not just the store.
    EXPECT_EQ(data().sound, 1);
    EXPECT_EQ(data().music, 1);
}

TEST_F(SettingsDialogTest, MenuStartRestoresTheSwitchesAndSliders) {
    launchMenu();
    pk::settings().setInt("Sound", 0);
    pk::settings().setInt("Music", 0);
    pk::settings().setFloat("sVol", 0.25f);
    pk::settings().setFloat("mVol", 0.75f);
    // The values above went straight into the store, so the data object is refreshed before the
    // menu starts again from them.
    data().updateVariables();
    // Unmuted beforehand so the check after the reload can tell whether menu start touched it.
    // Start-up mutes source 1 for a stored 0 but leaves this one alone, unlike a press of the
    // switch, which changes both.
    source(2).mute = false;
    reloadMenu();
    EXPECT_TRUE(source(0).mute);
    EXPECT_TRUE(source(1).mute);
    EXPECT_FALSE(source(2).mute);  // the interface source is the sound player's own
    EXPECT_EQ(menu().sound->sprite(), menu().soundOff);
    EXPECT_EQ(menu().music->sprite(), menu().musicOff);
    EXPECT_FLOAT_EQ(menu().SoundSlider->value(), 0.25f);
    EXPECT_FLOAT_EQ(menu().MusicSlider->value(), 0.75f);
    // Restoring writes nothing back.
    EXPECT_FLOAT_EQ(pk::settings().getFloat("sVol"), 0.25f);
}

TEST_F(SettingsDialogTest, SoundVolumeSetsTheSourcesAndTheVehicleLevel) {
    struct Case {
        float value;
        float decibels;
    };
    // The level is 20 * log10(value): 0.1 gives -20 dB and 0.01 gives -40 dB. Zero has no finite
    // logarithm, so the controller's floor constant is expected there.
    const Case cases[] = {{1.0f, 0.0f}, {0.1f, -20.0f}, {0.01f, -40.0f}, {0.0f, UIController::kQuietestDecibels}};
    launchMenu();
    menu().SoundBtn();  // off: a volume change must not switch it back on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        menu().SoundSlider->setValue(c.value);  // through the slider's binding
        // The checks compare against what the slider holds after the change, not the number passed
        // in.
        const float v = menu().SoundSlider->value();
        EXPECT_FLOAT_EQ(source(1).volume(), v);
        EXPECT_FLOAT_EQ(source(2).volume(), v);
        EXPECT_NEAR(vehicleDecibels(), c.decibels, 1e-3);
        EXPECT_FLOAT_EQ(pk::settings().getFloat("sVol"), v);
        EXPECT_TRUE(source(1).mute);
    }
    menu().MusicSlider->setValue(0.3f);
    EXPECT_FLOAT_EQ(source(0).volume(), 0.3f);
    EXPECT_FLOAT_EQ(pk::settings().getFloat("mVol"), 0.3f);
    // Only the sound was switched off above, so the music source must still be audible after its
    // volume changes.
    EXPECT_FALSE(source(0).mute);
}

TEST_F(SettingsDialogTest, LanguageDropdown) {
    launchMenu();
    auto& localization = pk::loc::LocalizationSettings::current();
    // Entry 1 is Portuguese and entry 0 English; a choice has to reach both the stored setting and
    // the selected locale.
    menu().LangDropDown->setValue(1);
    EXPECT_EQ(pk::settings().getString("Language"), "pt");
    EXPECT_EQ(localization.selectedLocale().identifier, "pt");
    menu().LangDropDown->setValue(0);
    EXPECT_EQ(pk::settings().getString("Language"), "en");
    EXPECT_EQ(localization.selectedLocale().identifier, "en");

    // The start shows Portuguese only for exactly "pt".
    for (const auto& [stored, entry] : {std::pair<std::string, int>{"pt", 1}, {"pt-BR", 0}, {"en", 0}}) {
        SCOPED_TRACE(stored);
        pk::settings().setString("Language", stored);
        reloadMenu();
        EXPECT_EQ(menu().LangDropDown->value(), entry);
    }

    // A language picked on the first-launch panel after the start shows when the dialog opens,
    // without being stored again.
    pk::settings().setString("Language", "en");
    // Starts the menu in English, then changes only the store, so the dropdown is out of date
    // until the dialog opens.
    reloadMenu();
    pk::settings().setString("Language", "pt");
    const std::string locale = localization.selectedLocale().identifier;
    menu().settings();
    EXPECT_EQ(menu().LangDropDown->value(), 1);
    EXPECT_EQ(localization.selectedLocale().identifier, locale) << "showing the choice selects nothing";
}

// Every caption of the menu comes from the string tables, so the language choice changes
// what the menu shows, hidden panels included (they catch up when shown).
TEST_F(SettingsDialogTest, MenuCaptionsFollowTheLanguage) {
    launchMenu();
    auto& localization = pk::loc::LocalizationSettings::current();
    std::vector<pk::loc::LocalizedText*> captions;
    for (const auto& root : {"Canvas"}) {
        auto found = at(root).getAllInChildren<pk::loc::LocalizedText>(true);
        captions.insert(captions.end(), found.begin(), found.end());
    }
    // Guards against a search that finds next to nothing, which would let the key loop below pass
    // without checking anything.
    ASSERT_GE(captions.size(), 20u);
    std::set<std::string> keys;
    for (auto* c : captions)
        if (!c->key.empty()) keys.insert(c->key);  // a line given its key when shown (a level's target)
    for (const char* id : {"en", "pt"}) {
        // The lookup goes through the selected locale, so each language is selected before its
        // keys are tried; English is put back afterwards for the first pass over the samples.
        localization.setSelectedLocale(localization.locale(id));
        for (const auto& key : keys) EXPECT_NE(localization.find(key), nullptr) << id << ": " << key;
    }
    localization.setSelectedLocale(localization.locale("en"));

    struct Sample {
        std::string panel, caption, english, portuguese;
    };
    // Order matters: the ControlsView sample follows those of its parent dialog, which is already
    // active by the time the nested page is shown.
    const std::vector<Sample> samples = {
        {"Canvas/ExitPannel", "Question", "Do you want to quit?", "Queres sair?"},
        {"Canvas/SettingsDialog", "Close/Text", "Close", "Fechar"},
        {"Canvas/SettingsDialog", "ControlsAndView/Text", "Controls and view", "Controlos e vista"},
        {"Canvas/SettingsDialog/ControlsView", "Back/Text", "Back", "Voltar"},
        {"Canvas/DailyRewardPannel", "Title", "Daily Reward", "Prémio Diário"},
        {"Canvas/Body", "UnlockAllCars/Text", "Unlock All Cars", "Desbloquear Todos os Carros"},
        {"Canvas/Body", "Titles/ParkingLotTitle", "Parking Lot", "Parque de Estacionamento"},
        {"Canvas/LevelUI", "Title", "Select Level", "Escolher Nível"},
        {"Canvas/CarsList", "Title", "Choose Your Car", "Escolhe o Teu Carro"},
    };
    auto shown = [&](const Sample& s) {
        // A hidden panel's captions are rewritten when it is shown.
        at(s.panel).setActive(true);
        return at(s.panel + "/" + s.caption).get<pk::Text>()->text();
    };
    for (const auto& s : samples) EXPECT_EQ(shown(s), s.english) << s.caption;
    // The panels are hidden before the switch to Portuguese, so that pass tests captions catching
    // up when shown. They stay visible for the switch back to English, which tests captions
    // changing in place.
    for (const auto& s : samples) at(s.panel).setActive(false);
    menu().LangDropDown->setValue(1);
    for (const auto& s : samples) EXPECT_EQ(shown(s), s.portuguese) << s.caption;
    menu().LangDropDown->setValue(0);
    for (const auto& s : samples) EXPECT_EQ(shown(s), s.english) << s.caption;
}

TEST_F(SettingsDialogTest, MenuStartSwitchesOnTheStoredLayout) {
    // One stored state and what menu start must make of it: the toggles that are on, and the
    // HanTog value held afterwards in both the store and the data object.
    struct Case {
        const char* name;
        const char* hc;
        int hanTog;  // -1: no key
        const char* on;
        int storedHanTog;
    };
    const Case cases[] = {
        {"0", "RHS", 0, "SLHS", 0},
        {"1", "LHS", 1, "SRHS", 1},
        {"2", "RHS", 2, "BLHS", 2},
        {"3", "LHS", 3, "BRHS", 3},
        {"out of range", "RHS", 7, "", 7},
        {"no key, LHS", "LHS", -1, "SRHS", 1},
        {"no key, RHS", "RHS", -1, "SLHS", 0},
    };
    launchMenu();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& store = pk::settings();
        store.setString("HC", c.hc);
        // Layouts 2 and 3 go with "BC"; the rest, including the out-of-range 7 and the missing
        // key, get "SC".
        store.setString("BSC", c.hanTog >= 2 && c.hanTog <= 3 ? "BC" : "SC");
        if (c.hanTog < 0) {
            // Only the one key goes: the store keeps the rest of the player's values.
            const std::string hc = c.hc;
            // The key is removed by clearing the whole store, so the other values are copied out
            // first and written back without HanTog.
            std::map<std::string, int> ints;
            for (const char* k : {"PL", "HL", "TL", "Coins", "SC", "Mode", "UnlC", "Sound", "Music"}) ints[k] = store.getInt(k);
            const std::string stamp = store.getString("sysString");
            store.deleteAll();
            for (const auto& [k, v] : ints) store.setInt(k, v);
            store.setString("HC", hc);
            store.setString("BSC", "SC");
            store.setString("Language", "en");
            store.setString("sysString", stamp);
        } else {
            store.setInt("HanTog", c.hanTog);
        }
        data().updateVariables();
        reloadMenu();
        // With no HanTog, the layout comes from HC: "LHS" switches on SRHS and stores 1, "RHS"
        // switches on SLHS and stores 0. An out-of-range 7 switches nothing on and stays stored as
        // 7, neither clamped nor replaced.
        EXPECT_EQ(onToggles(), c.on);
        EXPECT_EQ(store.getInt("HanTog"), c.storedHanTog);
        EXPECT_EQ(data().HanTog, c.storedHanTog);
    }
}

TEST_F(SettingsDialogTest, ChoosingALayoutStoresItsThreeValues) {
    struct Case {
        const char* toggle;
        const char* hc;
        const char* bsc;
        int hanTog;
    };
    const Case cases[] = {
        {"SLHS", "RHS", "SC", 0}, {"SRHS", "LHS", "SC", 1}, {"BLHS", "RHS", "BC", 2}, {"BRHS", "LHS", "BC", 3},
    };
    launchMenu();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toggle);
        // Changes the toggle with notification, so the menu's own handler does the storing; the
        // test never switches the previous layout off itself.
        toggle(c.toggle).setIsOn(true);
        EXPECT_EQ(onToggles(), c.toggle);  // one layout at a time
        EXPECT_EQ(pk::settings().getString("HC"), c.hc);
        EXPECT_EQ(pk::settings().getString("BSC"), c.bsc);
        EXPECT_EQ(pk::settings().getInt("HanTog"), c.hanTog);
        EXPECT_EQ(data().handelingControls, c.hc);
        EXPECT_EQ(data().BSControls, c.bsc);
    }

    // Whichever toggle fired, the first one on in the fixed order wins.
    toggle("BRHS").setIsOnWithoutNotify(true);
    // BRHS is still on from the last case, with 3 stored. Turning SRHS on silently leaves two on
    // at once, and the handler, though given BRHS, must store 1 because SRHS comes earlier in the
    // order.
    toggle("SRHS").setIsOnWithoutNotify(true);
    menu().ToggleButton(&toggle("BRHS"));
    EXPECT_EQ(pk::settings().getInt("HanTog"), 1);
    EXPECT_EQ(pk::settings().getString("HC"), "LHS");

    // None on: nothing is stored.
    for (const char* n : {"SLHS", "SRHS", "BLHS", "BRHS"}) toggle(n).setIsOnWithoutNotify(false);
    // The 2 is written to the store alone, yet the data object must show it after the call: with
    // no toggle on, the handler keeps the stored layout and the data still ends up matching it.
    pk::settings().setInt("HanTog", 2);
    menu().ToggleButton(nullptr);
    EXPECT_EQ(pk::settings().getInt("HanTog"), 2);
    EXPECT_EQ(data().HanTog, 2);
}

}  // namespace

namespace {

// The language chosen in the menu carries into the levels it opens.
class LevelLanguageTest : public GameFixture {};

TEST_F(LevelLanguageTest, ALevelOpenedFromTheMenuSpeaksTheChosenLanguage) {
    // Stored before the launch, so the language is picked up at start-up and has to survive the
    // change of scene.
    store->setString("Language", "pt");
    launch();
    frames(3);
    engine->loadScene(17);
    frames(3);
    ASSERT_EQ(engine->activeSceneIndex(), 17);
    struct Caption {
        const char* path;
        const char* text;
    };
    for (const Caption& c : {Caption{"Canvas/LoseScreen/Header/Title", "Nível Falhado"},
                             Caption{"Canvas/LoseScreen/ReviveOffer/Watch/Text", "Ver Anúncio"},
                             Caption{"Canvas/WinScreen/Panel/Next/Text", "Seguinte"}}) {
        // Shown the way the level shows it: the screen and every panel down to the caption.
        pk::SceneObject* caption = engine->findPath(c.path);
        ASSERT_NE(caption, nullptr) << c.path;
        // Walks up to the root because one inactive ancestor would keep the caption hidden, and a
        // hidden caption is not rewritten until it is shown.
        for (pk::SceneObject* o = caption; o; o = o->parent()) o->setActive(true);
        EXPECT_EQ(caption->get<pk::Text>()->text(), c.text) << c.path;
    }
}

}  // namespace
