#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/AnimatorController.h"
#include "platform/engine/Ref.h"

namespace pk {
class SceneObject;
class Animator;
class Button;
class Image;
class Scrollbar;
class ScrollRect;
}  // namespace pk
class CanvasAnim;
class CarMenu;
class CityMenu;
class MainMenuSlider;
class SlideView;
class UIController;

// The main menu's panels that the canvas animation shows and hides, and the three menu
// animators. The menu builder calls buildMenuPanels inside the "MainMenu" scene build, on
// the menu canvas (the root object named "Canvas": the car grid finds the canvas animator by
// that name), after it has built the level lists, the car list and the showroom, passing
// what those builders made. Whatever it leaves empty is made here as a bare placeholder
// panel, so the rig also stands on its own in tests.
namespace scenes {
struct Garage;

// Panels and showroom parts that other builders make.
struct MenuPanelsParts {
    pk::Ref<pk::SceneObject> levelUI;     // main level list
    pk::Ref<pk::SceneObject> PLevels;     // practice level list
    pk::Ref<pk::SceneObject> carsList;    // car list
    pk::Ref<pk::SceneObject> showRoom;    // 3D showroom (carries ShopScript)
    pk::Ref<pk::SceneObject> ShowroomUI;  // showroom controls
    // What the car grid drives in the showroom.
    pk::Ref<pk::SceneObject> ShowCars;    // child i: car i's model
    pk::Ref<pk::SceneObject> Lock;
    pk::Ref<pk::SceneObject> BuyButton;
    pk::Ref<pk::SceneObject> PlayButton;
    pk::Ref<pk::SceneObject> LockTab;
    pk::Ref<pk::Image> PriceImage;
    std::vector<std::string> prices;      // price sprite per car; empty: "price<i>"
    pk::Ref<pk::SceneObject> header;      // the header; gets the "rewarded" animator
    int cars = 4;                         // entries of the car grid
};

// What was built, for UIController's fields and the menu builder's bindings.
struct MenuPanels {
    pk::Ref<CanvasAnim> canvasScript;      // on the canvas
    pk::Ref<pk::Animator> canvasAnim;      // on the canvas: UIController.canvasAnim
    pk::Ref<pk::Animator> HeaderAnim;      // UIController.HeaderAnim
    pk::Ref<pk::Animator> OnBoardingAnim;  // UIController.OnBoardingAnim

    // The panels (UIController fields of the same names).
    pk::Ref<pk::SceneObject> body;        // "Body": the front page
    pk::Ref<pk::SceneObject> levelUI;
    pk::Ref<pk::SceneObject> PLevels;
    pk::Ref<pk::SceneObject> CarUi;       // "CarUi": the car selection grid (inactive)
    pk::Ref<pk::SceneObject> showRoom;
    pk::Ref<pk::SceneObject> ShowroomUI;
    pk::Ref<pk::SceneObject> carsList;
    pk::Ref<pk::SceneObject> onBoarding;  // "OnBoarding": the tutorial overlay

    // Front page (data/screens/FrontPage.json): "Body/Carousel" (SlideView; cards "ParkingLotCard", "ShipYardCard",
    // "CityCard", each Button -> WhichBtnClicked, children 0..3 with 3 the cover),
    // "Body/CarouselScrollbar", "Body/Pages" (MainMenuSlider; "ParkingLotPage",
    // "ShipYardPage", "CityPage"), "Body/Titles" (three titles).
    pk::Ref<SlideView> carousel;
    pk::Ref<pk::Scrollbar> carouselScrollbar;
    std::vector<pk::Ref<pk::Button>> cards;
    pk::Ref<MainMenuSlider> slider;
    std::vector<pk::Ref<pk::SceneObject>> menus;
    std::vector<pk::Ref<pk::SceneObject>> Texts;
    // The mode pages' play controls, for the menu builder to bind: ParkingLot -> PlayGame /
    // CarSelectionButton(false), ShipYard -> CarSelectionButton(true), City -> cityButton.
    std::vector<pk::Ref<pk::Button>> pagePlayButtons;
    // "Body/Pages/CityPage": CityMenu with "Play" (its PlayButton), "Locked" (TextField), "Bg".
    pk::Ref<CityMenu> cityMenu;

    // Car grid: "CarUi" (CarMenu) with "Black", "LeftArrow", "RightArrow" (press ->
    // ScrollLeft / ScrollRight, release -> fUp), "Next" (Button -> NextBtn), "ScrollView"
    // (ScrollRect) / "Content" / "Car<i>" (Button -> getCar(i)).
    pk::Ref<CarMenu> carMenu;
    pk::Ref<pk::ScrollRect> carScroll;
    std::vector<pk::Ref<pk::SceneObject>> carList;
    std::vector<pk::Ref<pk::Button>> carButtons;
};

// Adds CanvasAnim and the canvas Animator to `canvas` and builds the panels under it.
MenuPanels buildMenuPanels(pk::SceneObject& canvas, const MenuPanelsParts& parts = {});

// The car list and showroom parts the garage builder made (buildGarage), into `parts`.
void takeGarage(MenuPanelsParts& parts, const Garage& garage);
// The menu controller's animator and panel fields from what buildMenuPanels made.
void wirePanels(UIController& menu, const MenuPanels& panels);

// The menu's graphs, from data/anims (MenuCanvas, MenuHeader, OnBoarding). Every panel clip
// lasts 0.5 s and calls its handler at 0.4 s (an event exactly at the end may be cut by the exit).
// The canvas animator's graph. Triggers "Level", "Plevels", "CarsList", "Body", "BTCarMenu",
// "CarSelection", "Changecar", "ShowRoom", "ParkingLot", "ShipYard", "Citymenu"; bools "0",
// "1", "2". Each trigger's clip calls its CanvasAnim handler at its end:
//   Level -> LevelMenu, Plevels -> Practice, CarsList -> CarsList,
//   CarSelection -> CarSelectionMenu then sshowRoom, Changecar -> NextChangeCar and then
//   "ChangecarBack" -> sshowRoom, ParkingLot / ShipYard / Citymenu -> ParkingLot / Shipyard /
//   City; BTCarMenu from a level list -> CarSelectionMenu then sshowRoom (the showroom comes
//   back), from anywhere else (the showroom) -> CarsList; Body and ShowRoom have no handler.
std::shared_ptr<const pk::AnimatorController> canvasAnimController();
// The header: trigger "rewarded" plays "Rewarded" once, back to "Idle".
std::shared_ptr<const pk::AnimatorController> headerAnimController();
// The tutorial overlay. Layer "Steps": "Intro" -PlayBtn-> "PlayBtn" -TapOnCar-> "TapOnCar"
// -NextCar-> "NextCar" -PrewCar-> "PrewCar" -LastPlay-> "LastPlay". Layer "Hand": "Pointing"
// -TappedPC-> "Tapped", back after its clip; so the previous-car tap leaves "Steps" on
// "PrewCar", where the shop's redraw looks for it before it fires "LastPlay".
std::shared_ptr<const pk::AnimatorController> onBoardingAnimController();

// The names used above.
inline constexpr const char* kCanvasTriggers[] = {"Level",     "Plevels",  "CarsList",   "Body",
                                                  "BTCarMenu", "CarSelection", "Changecar", "ShowRoom",
                                                  "ParkingLot", "ShipYard", "Citymenu"};
inline constexpr const char* kOnBoardingTriggers[] = {"PlayBtn", "TapOnCar", "NextCar", "PrewCar", "TappedPC",
                                                      "LastPlay"};

}  // namespace scenes
