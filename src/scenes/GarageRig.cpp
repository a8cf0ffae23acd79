#include "scenes/GarageRig.h"

#include "garage/AllCarMenu.h"
#include "garage/CarTable.h"
#include "garage/ShopScript.h"
#include "garage/Turntable.h"
#include "garage/UnlockNewCars.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "scenes/CarLooks.h"
#include "scenes/Looks.h"
#include "scenes/MenuDressing.h"
#include "scenes/Widgets.h"

namespace scenes {

namespace {
const std::vector<CarSpec>& garageCars() { return CarTable::game().cars(); }


pk::SceneObject& node(const std::string& name, pk::SceneObject& parent, pk::Vec2 position = {0.0f, 0.0f},
                      pk::Vec2 size = {100.0f, 100.0f}) {
    auto& o = pk::create(name, &parent);
    auto& rect = o.add<pk::RectTransform>();
    rect.anchoredPosition = position;
    rect.sizeDelta = size;
    return o;
}

pk::Text& label(pk::SceneObject& parent, const std::string& name, const std::string& text,
                pk::Vec2 position = {0.0f, 0.0f}) {
    auto& t = node(name, parent, position, {300.0f, 60.0f}).add<pk::Text>();
    t.setText(text);
    return t;
}

// A pressable control with its picture, optionally bound by name to an operation.
pk::SceneObject& control(pk::SceneObject& parent, const std::string& name, const std::string& sprite,
                         pk::Vec2 position, pk::Component* target = nullptr, const std::string& method = {},
                         pk::Json arg = pk::Json()) {
    auto& o = node(name, parent, position, {180.0f, 90.0f});
    picture(o, sprite);
    auto& button = o.add<pk::Button>();
    if (target) button.onClick.addBinding(pk::Ref<pk::Component>(target), method, std::move(arg));
    return o;
}

// A rating bar: the slider, and its fill whose colour gives the rating band.
pk::Slider& ratingBar(pk::SceneObject& parent, const std::string& name, const std::string& key, float y,
                      pk::Ref<pk::Image>& fill) {
    auto& o = node(name, parent, {0.0f, y}, {300.0f, 24.0f});
    localize(label(o, "Caption", name, {-220.0f, 0.0f}), key);
    auto& slider = o.add<pk::Slider>();
    slider.interactable = false;
    fill = picture(node("Fill", o, {0.0f, 0.0f}, {300.0f, 24.0f}), "BarFill");
    return slider;
}

pk::Template notice(const std::string& name, const std::string& text, const std::string& key) {
    return {name, [text, key](pk::SceneObject& root) {
                root.add<pk::RectTransform>().sizeDelta = pk::Vec2(600.0f, 160.0f);
                picture(root, "NoticePanel");
                localize(label(root, "Text", text), key);
            }};
}

void buildShowroom(pk::SceneObject& canvas, Garage& g) {
    auto& room = pk::create("ShowRoom", &canvas);
    g.showRoom = room;
    auto& models = pk::create("ShowCars", &room);
    g.showCars = models;
    for (std::size_t i = 0; i < garageCars().size(); ++i) {
        auto& model = pk::create("Car" + std::to_string(i), &models);
        model.transform().setLocalPosition(pk::Vec3(0.0f, 0.0f, 6.0f));
        // The model the car drives as in the levels, so the showroom shows what the player gets.
        dressCar(model, garageCars()[i].model);
        model.setActive(false);
        g.carModels.push_back(model);
    }
    auto& stage = pk::create("Turntable", &room);
    stage.transform().setLocalPosition(pk::Vec3(0.0f, -0.1f, 6.0f));
    addVisual(stage, pk::MeshKind::Cylinder, pk::Vec3(5.6f, 0.2f, 5.6f), "turntable");
    stage.add<Turntable>().models = models;
    auto& floor = pk::create("Floor", &room);
    floor.transform().setLocalPosition(pk::Vec3(0.0f, -0.25f, 6.0f));
    addVisual(floor, pk::MeshKind::Box, pk::Vec3(40.0f, 0.1f, 40.0f), "showroomFloor");
    // Over the menu's own camera while the showroom is open: the car turns mid-screen.
    buildStageCamera(room, "ShowroomCamera", pk::Vec3(0.0f, 2.6f, -1.8f), pk::Vec3(0.0f, 0.55f, 6.0f), 42.0f, 1.0f);
    room.setActive(false);
}

void buildShopControls(pk::SceneObject& canvas, Garage& g, const GarageWiring& wiring) {
    auto& ui = node("ShowroomUI", canvas, {0.0f, 0.0f}, {1920.0f, 1080.0f});
    g.showroomUI = ui;
    auto& shop = ui.add<ShopScript>();
    g.shop = shop;
    shop.ShowCars = g.showCars;

    auto& notices = node("ShopNotices", canvas, {0.0f, 200.0f}, {600.0f, 160.0f});
    g.notices = notices;
    shop.Body = notices;
    shop.Sucess = notice("Sucess", "CAR UNLOCKED!", "garage.unlocked");
    shop.CoinsNotEnough = notice("CoinsNotEnough", "NOT ENOUGH COINS", "garage.notEnoughCoins");

    shop.CarName = label(ui, "CarName", "", {0.0f, 420.0f});
    shop.Tab = picture(node("Tab", ui, {0.0f, 480.0f}, {240.0f, 60.0f}), "");
    shop.porcheTab = "TabPorche";
    shop.FerrariTab = "TabFerrari";
    shop.asatonTab = "TabAsaton";

    auto& stars = node("Stars", ui, {0.0f, 360.0f}, {120.0f, 50.0f});
    for (int k = 0; k < 2; ++k) {
        auto& star = node("Star" + std::to_string(k), stars, {k * 60.0f - 30.0f, 0.0f}, {50.0f, 50.0f});
        picture(star, "Star");
        star.setActive(false);
        shop.Stars.push_back(star);
    }

    auto& ratings = node("Ratings", ui, {-650.0f, 0.0f}, {300.0f, 200.0f});
    shop.Acceleration = ratingBar(ratings, "Acceleration", "garage.acceleration", 75.0f, shop.AccelerationC);
    shop.Brake = ratingBar(ratings, "Brake", "garage.brake", 25.0f, shop.BrekeC);
    shop.Handeling = ratingBar(ratings, "Handeling", "garage.handling", -25.0f, shop.HandelingC);
    shop.Suspention = ratingBar(ratings, "Suspention", "garage.suspension", -75.0f, shop.SuspentionC);

    auto& images = node("CarImages", ui, {650.0f, 250.0f}, {300.0f, 160.0f});
    for (std::size_t i = 0; i < garageCars().size(); ++i) {
        auto& image = node("Car" + std::to_string(i), images, {0.0f, 0.0f}, {300.0f, 160.0f});
        picture(image, garageCars()[i].picture);
        image.setActive(false);
        shop.carimages.push_back(image);
    }

    auto& lock = node("Lock", ui, {0.0f, 0.0f}, {1920.0f, 1080.0f});
    picture(lock, "ShowroomLock").setColor(pk::Color{0.0f, 0.0f, 0.0f, 0.4f});
    lock.setActive(false);
    shop.Lock = g.lock = lock;
    auto& lockImg = node("LockImg", ui, {0.0f, 120.0f}, {120.0f, 140.0f});
    picture(lockImg, "LockIcon");
    lockImg.setActive(false);
    shop.lockImg = lockImg;

    for (const auto& car : garageCars()) shop.prices.push_back(car.priceSprite);
    g.priceSprites = shop.prices;
    auto& price = node("Price", ui, {0.0f, -300.0f}, {260.0f, 80.0f});
    shop.Price = g.priceImage = picture(price, "");
    price.setActive(false);

    shop.PlayBtn = g.playButton = control(ui, "PlayButton", "PlayButton", {700.0f, -420.0f}, wiring.menu,
                                          "NextButtonShowLevelUI");
    auto& buy = control(ui, "BuyButton", "BuyButton", {700.0f, -420.0f}, &shop, "GetCar");
    buy.setActive(false);
    shop.BuyBtn = g.buyButton = buy;
    auto& locked = control(ui, "LockButton", "LockedButton", {700.0f, -420.0f});
    locked.get<pk::Button>()->interactable = false;  // a marker: a later car cannot be bought yet
    locked.setActive(false);
    shop.LockBtn = g.lockButton = locked;
    shop.NxtBtn = g.nextButton = control(ui, "NextButton", "ArrowRight", {820.0f, 0.0f});
    shop.PrwBtn = g.prevButton = control(ui, "PrevButton", "ArrowLeft", {-820.0f, 0.0f});
    // Hides the controls for an unobstructed look at the car; the back action returns to the car list.
    if (wiring.menu) control(ui, "ViewButton", "EyeButton", {-700.0f, -420.0f}, wiring.menu, "EntershowRoom");
    ui.setActive(false);
}

// An entry of the car list: picture and button on the entry, children in the order the
// list's child indexes name them.
pk::Button& carEntry(pk::SceneObject& parent, std::size_t i, AllCarMenu& list) {
    const CarSpec& car = garageCars()[i];
    auto& entry = node("Car" + std::to_string(i + 1), parent, {(static_cast<float>(i) - 1.5f) * 420.0f, 0.0f},
                       {380.0f, 520.0f});
    list.cars.push_back(picture(entry, car.picture));
    auto& button = entry.add<pk::Button>();
    button.interactable = false;  // the list makes an owned (or practice) car pressable
    button.onClick.addBinding(pk::Ref<pk::Component>(&list), "CarMenuButton", static_cast<int>(i + 1));

    label(entry, "Name", car.name, {0.0f, 220.0f});  // 0
    auto& stars = node("Stars", entry, {0.0f, 160.0f}, {240.0f, 60.0f});  // 1
    picture(node("Frame", stars, {0.0f, 0.0f}, {240.0f, 60.0f}), "StarsFrame");
    for (int k = 1; k <= 3; ++k) {
        auto& star = node("Star" + std::to_string(k), stars, {(k - 2) * 70.0f, 0.0f}, {60.0f, 60.0f});
        picture(star, "Star");
        star.setActive(false);
    }
    picture(node("Rank", entry, {-150.0f, 230.0f}, {70.0f, 70.0f}), "RankBadge");  // 2
    auto& mask = node("Mask", entry, {0.0f, 0.0f}, {380.0f, 520.0f});  // 3
    picture(mask, "CarMask").setColor(pk::Color{0.0f, 0.0f, 0.0f, 0.5f});
    mask.setActive(false);
    auto& buy = node("Buy", entry, {0.0f, -200.0f}, {220.0f, 80.0f});  // 4
    picture(buy, "BuyButton");
    buy.add<pk::Button>();
    buy.setActive(false);
    auto& locked = node("Locked", entry, {0.0f, 0.0f}, {120.0f, 140.0f});  // 5
    picture(locked, "LockIcon");
    label(entry, "Price", car.priceLabel(), {0.0f, -140.0f});  // 6
    return button;
}

void buildCarList(pk::SceneObject& canvas, Garage& g) {
    auto& panel = node("CarsList", canvas, {0.0f, 0.0f}, {1920.0f, 1080.0f});
    g.carsList = panel;
    auto& list = panel.add<AllCarMenu>();
    g.carListMenu = list;
    list.nameChildCount = 0;
    list.starsChildCount = 1;
    list.rankChildCount = 2;
    list.maskChildCount = 3;
    list.buyChildCount = 4;
    list.lockedChildCount = 5;
    localize(label(panel, "Title", "CARS", {0.0f, 470.0f}), "panel.carsList");
    auto& entries = node("Entries", panel, {0.0f, 0.0f}, {1700.0f, 560.0f});
    for (std::size_t i = 0; i < garageCars().size(); ++i) {
        const CarSpec& car = garageCars()[i];
        list.CarsImages.push_back(car.picture);
        list.CarsName.push_back(car.name);
        list.starsCount.push_back(car.stars);
        g.carListButtons.push_back(carEntry(entries, i, list));
    }
    panel.setActive(false);
}

}  // namespace

Garage buildGarage(pk::SceneObject& canvas, const GarageWiring& wiring) {
    Garage g;
    buildShowroom(canvas, g);
    buildShopControls(canvas, g, wiring);
    buildCarList(canvas, g);
    return g;
}

UnlockNewCars& wireNewCarOffer(pk::SceneObject& buttonObject) {
    auto& offer = buttonObject.add<UnlockNewCars>();
    offer.btn = buttonObject.get<pk::Button>();
    if (!offer.btn) pk::Log::error("wireNewCarOffer: \"" + buttonObject.path() + "\" carries no button");
    return offer;
}

}  // namespace scenes
