#pragma once
#include <string>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

namespace pk {
class SceneObject;
class Component;
class Button;
class Image;
class Text;
}  // namespace pk
class ShopScript;
class AllCarMenu;
class UnlockNewCars;
struct CarSpec;

// The main menu's garage: the 3D showroom with one model per car, the shop's controls and
// the car list. The menu builder calls buildGarage inside the "MainMenu" scene build, under
// the menu's canvas.
namespace scenes {

// The screen file (data/screens/Garage.json) binds the play and view buttons to the menu
// controller at "UIController"; a menu controller elsewhere is named here and bound too.
struct GarageWiring {
    pk::Component* menu = nullptr;        // UIController: the play button -> "NextButtonShowLevelUI"
};

// What the garage is made of: the 3D stage built here, the panels read from
// data/screens/Garage.json, and the parts repeated per car (data/screens/GarageParts.json)
// made here from the car table. Panels are built inactive; the menu's panel handlers show them.
//   ShowRoom (the 3D stage, inactive)
//     ShowCars: Car0 .. Car3, one model each, all inactive (ShopScript shows the one on show)
//   ShowroomUI (ShopScript; inactive: each showing is a showroom opening)
//     Lock (the dimming of a car not owned), CarName (Text), Tab (Image), Stars: Star0, Star1
//     Ratings: Acceleration, Brake, Handeling, Suspention (Slider, child "Fill" with the Image)
//     CarImages: Car0 .. Car3 (the car drawn in its paint, inactive)
//     LockImg, Price (Image; the price picture, child "Amount" the price)
//     PlayButton (-> menu.NextButtonShowLevelUI), BuyButton (-> ShopScript.GetCar),
//     LockButton (the locked marker, no action), NextButton, PrevButton (left for the menu builder to bind)
//   ShopNotices (the shop's Body: purchase notices appear here for a second)
//   CarsList (AllCarMenu, inactive)
//     Entries: Car1 .. Car4 (Image + Button -> AllCarMenu.CarMenuButton(1..4)), each with
//       0 Name (Text), 1 Stars (0 Frame, 1..3 star icons, inactive), 2 Rank, 3 Mask,
//       4 Buy (Button), 5 Locked, 6 Price (Text), then "Picture" (the car drawn in its paint)
struct Garage {
    // The 3D showroom (UIController.showRoom, CarMenu.ShowRoom) and its models.
    pk::Ref<pk::SceneObject> showRoom;
    pk::Ref<pk::SceneObject> showCars;                // CarMenu.ShowCars as well
    std::vector<pk::Ref<pk::SceneObject>> carModels;  // child i of showCars
    // The shop's controls (UIController.ShowroomUI, CarMenu.ShowRoomUI).
    pk::Ref<pk::SceneObject> showroomUI;
    pk::Ref<ShopScript> shop;
    pk::Ref<pk::SceneObject> lock;        // CarMenu.Lock
    pk::Ref<pk::SceneObject> playButton;  // CarMenu.PlayButton
    pk::Ref<pk::SceneObject> buyButton;   // CarMenu.BuyButton
    pk::Ref<pk::SceneObject> lockButton;  // CarMenu.LockTab
    pk::Ref<pk::SceneObject> nextButton;
    pk::Ref<pk::SceneObject> prevButton;
    pk::Ref<pk::Image> priceImage;          // CarMenu.PriceImage
    std::vector<std::string> priceSprites;  // CarMenu.prices
    pk::Ref<pk::SceneObject> notices;       // ShopScript.Body
    // The car list (UIController.carsList, CanvasAnim.carsList).
    pk::Ref<pk::SceneObject> carsList;
    pk::Ref<AllCarMenu> carListMenu;
    std::vector<pk::Ref<pk::Button>> carListButtons;  // entry i calls CarMenuButton(i + 1)
};

// Builds the showroom, the shop's controls, the notices' parent and the car list under
// `canvas`, with every ShopScript and AllCarMenu field wired.
Garage buildGarage(pk::SceneObject& canvas, const GarageWiring& wiring = {});

// A car's picture drawn in its paint (GarageParts' "CarPicture"), named `name`, under `parent` at `at`.
pk::SceneObject& carPicture(pk::SceneObject& parent, const CarSpec& car, const std::string& name, pk::Vec2 at);

// Makes `buttonObject` (which carries a Button) the new-car offer's button: adds an
// UnlockNewCars to it with `btn` set, so its click takes the player back to the main menu
// for the car purchase. For the win screen's offer templates.
UnlockNewCars& wireNewCarOffer(pk::SceneObject& buttonObject);

}  // namespace scenes
