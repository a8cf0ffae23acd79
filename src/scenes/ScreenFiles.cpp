/*
 * Turns short names into paths under PARKLINE_DATA_ROOT, loads animator graphs from there and
 * makes the component types known to the registry. Asking for a screen's path is what triggers the
 * registration, so a builder that gets its path here needs no separate set-up call. Graphs are
 * kept in a cache of their own, which does not depend on that registration.
 */
#include "scenes/ScreenFiles.h"

#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "controls/BackKey.h"
#include "controls/CanvasHeader.h"
#include "controls/CarControls.h"
#include "controls/GearSliderControl.h"
#include "controls/Kestrel_Gear_Custom.h"
#include "controls/ViewSwitch.h"
#include "controls/ControlSwitch.h"
#include "controls/SteerFeelSlider.h"
#include "frontend/AidSwitch.h"
#include "frontend/ControlLayoutEditor.h"
#include "frontend/QualitySettings.h"
#include "frontend/ScreenCalibration.h"
#include "frontend/SettingsPages.h"
#include "frontend/CityMenu.h"
#include "frontend/LevelMenu.h"
#include "frontend/GuidePointer.h"
#include "frontend/LoadingScreen.h"
#include "level/ParkResult.h"
#include "level/StarsGoal.h"
#include "frontend/SplashScreen.h"
#include "garage/AllCarMenu.h"
#include "garage/CarMenu.h"
#include "garage/MainMenuSlider.h"
#include "garage/ShopScript.h"
#include "garage/SlideView.h"
#include "garage/UnlockNewCars.h"
#include "level/GameLose.h"
#include "level/GameWin.h"
#include "level/TimerScript.h"
#include "level/UiManager.h"
#include "platform/ads/AdOverlay.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Log.h"
#include "platform/engine/Registry.h"
#include "platform/localization/LocalizedText.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/FoldPanel.h"
#include "platform/ui/HoldButton.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Scrollbar.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/ToggleGroup.h"
#include "platform/vehicle/Vehicle.h"
#include "sounds/GameSounds.h"
#include "world/DensityController.h"

namespace scenes {

// Only joins strings, so "Splash" gives the data root plus /screens/Splash.json; whether the file
// exists is not checked.
std::string screenPath(const std::string& name) {
    registerScreenTypes();  // whoever builds a screen file needs its types known
    return std::string(PARKLINE_DATA_ROOT) + "/screens/" + name + ".json";
}

std::string iconsPath() { return std::string(PARKLINE_DATA_ROOT) + "/ui/Icons.json"; }

// The lock is held through the file read as well as the lookup, so two threads asking for the same
// name get one shared graph, and a request for another name waits meanwhile.
std::shared_ptr<const pk::AnimatorController> animatorGraph(const std::string& name) {
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<const pk::AnimatorController>> graphs;
    std::lock_guard lock(mutex);
    // A name not seen before gets a null entry here, which the test below takes as not loaded yet.
    auto& graph = graphs[name];
    if (!graph) {
        const std::string path = std::string(PARKLINE_DATA_ROOT) + "/anims/" + name + ".json";
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        if (in) text << in.rdbuf();
        // The stream's state reflects the opening: an empty file that opens still goes to the
        // parser.
        if (!in) pk::Log::error("Animator graph " + path + " cannot be read; using an empty one");
        // The empty graph is cached too, so a file that cannot be opened is logged once and not
        // tried again while the program runs.
        graph = in ? pk::AnimatorController::fromJsonText(text.str(), path) : pk::AnimatorController::empty(name);
    }
    return graph;
}

namespace {
template <class... T>
void ensureAll() {
    (pk::Registry::ensure<T>(), ...);
}
}  // namespace

// Callers arriving during the first run wait until it ends. Nothing called from the lambda may use
// screenPath, which would enter the same once flag again and hang.
void registerScreenTypes() {
    static std::once_flag once;
    std::call_once(once, [] {
        pk::setClipCatalogue(&sounds::gameClip);
        ensureAll<pk::RectTransform, pk::Image, pk::Text, pk::Button, pk::HoldButton, pk::Scrollbar, pk::ScrollRect, pk::Slider,
                  pk::loc::LocalizedText, pk::Animator, pk::AudioSource, pk::VehicleControls, pk::ads::AdOverlay>();
        ensureAll<pk::Toggle, pk::ToggleGroup, pk::Dropdown, pk::RawImage, CityMenu, MainMenuSlider, SlideView,
                  CarMenu>();
        ensureAll<GameWin, GameLose, UiManager, TimerScript, LoadingScreen, UnlockNewCars, SplashScreen, CanvasHeader,
                  CarControls, GearSliderControl, Kestrel_Gear_Custom, ViewSwitch, ControlSwitch, SteerFeelSlider>();
        // A new component that screen files name must join one of these lists.
        ensureAll<LevelMenu, ShopScript, AllCarMenu, AidSwitch, SettingsPages, GuidePointer, BackKey>();
        ensureAll<StarsGoal, ParkResult, DensityController, pk::FoldPanel, ScreenCalibration, QualitySettings,
                  ControlLayoutEditor>();
    });
}

}  // namespace scenes
