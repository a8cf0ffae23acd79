#pragma once

namespace pk {
class Scene;
}

// The "MainMenu" scene: the menu controller with every field wired, the header, the panels,
// the daily reward panel, the settings dialog, the quit confirmation, the native advert
// panel, the loading panel, the language script, the level lists and the garage.
//
// The screens are data/screens files (MenuHeader, FrontPage, MenuButtons, DailyReward,
// Settings, ExitPanel, NativeAd, OnBoarding); this builder only gathers what the menu
// controller's fields reach. Object paths tests and the driver use (all under the root
// "Canvas" unless noted):
//   root "UIController" (UIController), root "Beacon" (BeaconImplementation)
//   Header: Coins, BackButton (Button -> exit, Image face), HomeButton (Button -> Home)
//   Body (the front page): PlayButton, PracticeButton, CityButton, CarsButton, RaceButton,
//     SettingsButton, and last the AdNativePanel
//   CarUi, ShowroomUI (NextButton -> NextButtonShowLevelUI, EnterButton), CarsList
//   DailyRewardPannel: Claim (-> DailyRewardClaim), RewardButton (-> DailyRewardAdClaim)
//   SettingsDialog (data/screens/Settings.json): Sound, Music (switch buttons), SoundSlider,
//     MusicSlider, LangDropDown, Controls/SLHS, SRHS, BLHS, BRHS (toggles of one group), Close
//   ExitPannel: Yes, No
//   Body/AdNativePanel: Icon, Choices, Headline, Body, CallToAction, Advertiser
//   LevelLoading (the loading panel)
//   OnBoarding (the tutorial overlay's animator)
//   root "ShowRoom" (the 3D showroom)
namespace scenes {

void buildMainMenu(pk::Scene& scene);

}  // namespace scenes
