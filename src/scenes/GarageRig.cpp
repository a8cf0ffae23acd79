#include "scenes/GarageRig.h"

#include "garage/AllCarMenu.h"
#include "garage/BrandBadge.h"
#include "garage/CarTable.h"
#include "garage/ShopScript.h"
#include "garage/Turntable.h"
#include "garage/UnlockNewCars.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/ScreenBuilder.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/visual/EnvironmentProbe.h"
#include "scenes/CarLooks.h"
#include "scenes/Looks.h"
#include "scenes/MenuDressing.h"
#include "scenes/ScreenFiles.h"

namespace scenes {

namespace {
const std::vector<CarSpec>& garageCars() { return CarTable::game().cars(); }


// Between the centres of the car list's entries, left to right.
constexpr float kEntrySpacing = 420.0f;
// Where the screen file finds the menu controller its buttons call.
constexpr const char* kMenuPath = "UIController";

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
    addVisual(floor, pk::MeshKind::Box, pk::Vec3(80.0f, 0.1f, 40.0f), "showroomFloor");
    // A studio round the stage: a backdrop behind the car with a row of lamps along its top,
    // so the camera sees a lit room rather than the horizon. Floor and backdrop reach past the
    // sides of a 21:9 screen (40 m fell just short of them).
    auto& backdrop = pk::create("Backdrop", &room);
    backdrop.transform().setLocalPosition(pk::Vec3(0.0f, 5.0f, 20.0f));
    addVisual(backdrop, pk::MeshKind::Box, pk::Vec3(80.0f, 10.6f, 0.4f), "stageBackdrop");
    for (int i = -3; i <= 3; ++i)
        addVisual(backdrop, pk::MeshKind::Box, pk::Vec3(2.4f, 0.25f, 0.6f), "lampHead",
                  pk::Vec3(static_cast<float>(i) * 5.0f, 4.6f, -0.4f))
            .setCastsShadow(false);
    // The car's paint and the floor reflect the studio, not the open sky: grey walls where
    // the backdrop and the lamps do not stand.
    auto& probe = pk::create("StageSurround", &room);
    probe.transform().setLocalPosition(pk::Vec3(0.0f, 0.8f, 6.0f));
    auto& surround = probe.add<pk::EnvironmentProbe>();
    surround.reach = 30.0f;
    surround.fill = pk::Color{0.45f, 0.48f, 0.56f, 1.0f};
    // Over the menu's own camera while the showroom is open: the car turns mid-screen.
    buildStageCamera(room, "ShowroomCamera", pk::Vec3(0.0f, 2.6f, -3.8f), pk::Vec3(0.0f, -0.1f, 6.0f), 40.0f, 1.0f);
    room.setActive(false);
}

// Logs a missing path and returns null, so callers must test the result before using it.
pk::SceneObject* part(pk::SceneObject& root, const std::string& path) {
    pk::SceneObject* found = root.find(path);
    if (!found) pk::Log::error("Garage: the screen file has no \"" + root.name + "/" + path + "\"");
    return found;
}

pk::Template garagePart(const std::string& name) { return pk::ScreenBuilder::templateOf(screenPath("GarageParts"), name); }

void takeShopControls(pk::SceneObject& ui, Garage& g) {
    g.showroomUI = ui;
    auto* shop = ui.get<ShopScript>();
    if (!shop) {
        pk::Log::error("Garage: the showroom's controls carry no ShopScript");
        return;
    }
    g.shop = *shop;
    shop->ShowCars = g.showCars;
    // The brand tab shows the badge of the brand its sprite names, drawn from the badges' file.
    if (shop->Tab) {
        auto& badge = shop->Tab->object().add<BrandBadge>();
        for (const std::string* sprite : {&shop->porcheTab, &shop->FerrariTab, &shop->asatonTab})
            badge.badges[*sprite] = pk::ScreenBuilder::templateOf(screenPath("Badges"), *sprite);
    }
    if (pk::SceneObject* images = part(ui, "CarImages"))
        for (std::size_t i = 0; i < garageCars().size(); ++i) {
            auto& image = carPicture(*images, garageCars()[i], "Car" + std::to_string(i), pk::Vec2(0.0f));
            image.setActive(false);
            shop->carimages.push_back(image);
        }
    for (const auto& car : garageCars()) shop->prices.push_back(car.priceSprite);
    g.priceSprites = shop->prices;
    g.lock = shop->Lock;
    g.priceImage = shop->Price;
    g.playButton = shop->PlayBtn;
    g.buyButton = shop->BuyBtn;
    g.lockButton = shop->LockBtn;
    g.nextButton = shop->NxtBtn;
    g.prevButton = shop->PrwBtn;
}

// An entry of the car list: picture and button on the entry, children in the order the
// list's child indexes name them, the car's drawn picture after them.
void addCarEntry(pk::SceneObject& entries, std::size_t i, AllCarMenu& list, Garage& g) {
    const CarSpec& car = garageCars()[i];
    auto& entry = pk::instantiate(garagePart("CarEntry"), &entries);
    entry.name = "Car" + std::to_string(i + 1);
    const float count = static_cast<float>(garageCars().size());
    if (auto* rect = entry.get<pk::RectTransform>())
        rect->anchoredPosition = pk::Vec2((static_cast<float>(i) - (count - 1.0f) * 0.5f) * kEntrySpacing, 0.0f);
    auto* image = entry.get<pk::Image>();
    auto* button = entry.get<pk::Button>();
    if (!image || !button || entry.childCount() < 6) {
        pk::Log::error("Garage: the car list's entry template lacks its picture, button or parts");
        return;
    }
    image->setSprite(car.picture);
    list.cars.push_back(*image);
    button->onClick.addBinding(pk::Ref<pk::Component>(&list), "CarMenuButton", static_cast<int>(i + 1));
    if (auto* name = entry.child(0).get<pk::Text>()) name->setText(car.name);
    // The price sits on the cover of a car not owned, so an owned car shows none.
    if (pk::SceneObject* price = entry.find("Mask/Price"))
        if (auto* text = price->get<pk::Text>()) text->setText(car.priceLabel());
    carPicture(entry, car, "Picture", pk::Vec2(0.0f, 20.0f));
    list.CarsImages.push_back(car.picture);
    list.CarsName.push_back(car.name);
    list.starsCount.push_back(car.stars);
    g.carListButtons.push_back(*button);
}

void takeCarList(pk::SceneObject& panel, Garage& g) {
    g.carsList = panel;
    auto* list = panel.get<AllCarMenu>();
    pk::SceneObject* entries = part(panel, "Entries");
    // Both are checked before any entry is made. On failure the panel is still recorded in
    // g.carsList, but carListMenu and the button list stay empty.
    if (!list || !entries) {
        pk::Log::error("Garage: the car list has no AllCarMenu or no \"Entries\"; no cars listed");
        return;
    }
    g.carListMenu = *list;
    for (std::size_t i = 0; i < garageCars().size(); ++i) addCarEntry(*entries, i, *list, g);
}

}  // namespace

// The shapes named "Paint" and "Cabin" take the car's colour.
pk::SceneObject& carPicture(pk::SceneObject& parent, const CarSpec& car, const std::string& name, pk::Vec2 at) {
    auto& picture = pk::instantiate(garagePart("CarPicture"), &parent);
    picture.name = name;
    if (auto* rect = picture.get<pk::RectTransform>()) rect->anchoredPosition = at;
    // A picture without one of these shapes, or a shape without an Image, keeps the template's
    // colours and nothing is logged.
    for (const char* shape : {"Paint", "Cabin"})
        if (auto* o = picture.find(shape))
            if (auto* image = o->get<pk::Image>()) image->setColor(car.model.paint);
    return picture;
}

Garage buildGarage(pk::SceneObject& canvas, const GarageWiring& wiring) {
    Garage g;
    pk::BuildScope scope;  // every car's part exists before the panels' first steps run
    buildShowroom(canvas, g);
    const pk::ScreenBuild screens = pk::ScreenBuilder::build(screenPath("Garage"), &canvas);
    // A panel missing from the file is skipped, leaving its references in the Garage empty.
    if (pk::SceneObject* ui = screens.top("ShowroomUI")) takeShopControls(*ui, g);
    g.notices = screens.top("ShopNotices");
    if (pk::SceneObject* list = screens.top("CarsList")) takeCarList(*list, g);
    // The file binds the menu's operations to the menu at its usual place; a menu elsewhere
    // is bound here.
    if (wiring.menu && wiring.menu->object().path() != kMenuPath) {
        // Adding these for a menu at the usual path would bind each operation twice, so one press
        // would run it twice. Buttons that were not found are null here and the loop passes over
        // them.
        const std::pair<pk::SceneObject*, const char*> calls[] = {{g.playButton.get(), "NextButtonShowLevelUI"},
                                                                   {g.showroomUI ? g.showroomUI->find("ViewButton") : nullptr, "EntershowRoom"}};
        for (const auto& [o, method] : calls)
            if (auto* b = o ? o->get<pk::Button>() : nullptr) b->onClick.addBinding(pk::Ref<pk::Component>(wiring.menu), method);
    }
    return g;
}

UnlockNewCars& wireNewCarOffer(pk::SceneObject& buttonObject) {
    auto& offer = buttonObject.add<UnlockNewCars>();
    offer.btn = buttonObject.get<pk::Button>();
    // A missing button is only logged: the offer component is still added and returned, with btn
    // empty.
    if (!offer.btn) pk::Log::error("wireNewCarOffer: \"" + buttonObject.path() + "\" carries no button");
    return offer;
}

}  // namespace scenes
