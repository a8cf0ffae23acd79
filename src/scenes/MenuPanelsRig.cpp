/*
 * Assembles the menu's panels on one canvas and hands back references to them. Parts that other
 * builders made come in through a struct, and gaps among them are filled with bare objects; the
 * front page, car grid and tutorial overlay come from screen files. The results are then copied
 * into the canvas script, the car grid and, in a separate last step, the menu controller. Order
 * matters, because these copies are taken once: a panel has to be settled before the step that
 * passes it on. A missing screen part is mostly logged or left as an empty reference, and the
 * build goes on.
 */
#include "scenes/MenuPanelsRig.h"

#include <string>

#include "frontend/CanvasAnim.h"
#include "frontend/CityMenu.h"
#include "frontend/UIController.h"
#include "garage/CarMenu.h"
#include "garage/MainMenuSlider.h"
#include "garage/SlideView.h"
#include "platform/anim/Animator.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/ScreenBuilder.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Scrollbar.h"
#include "platform/ui/Text.h"
#include "scenes/GarageRig.h"
#include "scenes/ScreenFiles.h"
#include "scenes/Widgets.h"
#include "sounds/GameSounds.h"

namespace scenes {

namespace {

pk::SceneObject& panel(const char* name, pk::SceneObject& parent, bool active) {
    auto& o = pk::create(name, &parent);
    o.setActive(active);
    return o;
}

// A given part is returned untouched: `name`, `parent` and `active` apply only to a placeholder
// made here, so the active state of another builder's panel stays that builder's business.
pk::SceneObject& orMake(const pk::Ref<pk::SceneObject>& given, const char* name, pk::SceneObject& parent, bool active) {
    return given ? *given : panel(name, parent, active);
}

// Takes over an Animator the object already carries, so that building on a canvas or overlay that
// has one swaps its controller instead of adding a second component.
pk::Animator& animatorOn(pk::SceneObject& o, std::shared_ptr<const pk::AnimatorController> controller) {
    auto* a = o.get<pk::Animator>();
    if (!a) a = &o.add<pk::Animator>();
    a->setController(std::move(controller));
    return *a;
}

// The order is a contract: cards and play buttons are collected in it, and the menu builder binds
// the play buttons by index (0 parking lot, 1 shipyard, 2 city). The names are also the prefixes
// of the "...Card" and "...Page" objects in the screen file.
constexpr const char* kModes[] = {"ParkingLot", "ShipYard", "City"};

// The carousel, its scrollbar, the mode pages and their titles, from data/screens/FrontPage.json;
// what the menu's rules reach is gathered here by name.
void buildFrontPage(pk::SceneObject& body, MenuPanels& out) {
    const pk::ScreenBuild built = pk::ScreenBuilder::build(screenPath("FrontPage"), &body);
    pk::SceneObject* bar = built.top("CarouselScrollbar");
    pk::SceneObject* row = built.top("Carousel");
    pk::SceneObject* pages = built.top("Pages");
    out.carouselScrollbar = bar ? bar->get<pk::Scrollbar>() : nullptr;
    out.carousel = row ? row->get<SlideView>() : nullptr;
    out.slider = pages ? pages->get<MainMenuSlider>() : nullptr;
    if (out.slider) {
        // Copies of the slider's lists as they stand now; later changes to the slider's own lists
        // do not show in them.
        out.menus = out.slider->menus;
        out.Texts = out.slider->Texts;
    }
    for (int i = 0; i < 3; ++i) {
        const std::string mode = kModes[i];
        pk::SceneObject* card = row ? row->find(mode + "Card") : nullptr;
        pk::Button* button = card ? card->get<pk::Button>() : nullptr;
        pk::SceneObject* play = pages ? pages->find(mode + "Page/Play") : nullptr;
        // A mode is taken only when both its card and its play control are there, so cards[n] and
        // pagePlayButtons[n] belong to the same mode.
        if (!button || !play || !play->get<pk::Button>()) {
            pk::Log::error("MenuPanelsRig: the front page's " + mode + " card or play control is missing");
            continue;
        }
        card->transform().setLocalScale(i == 0 ? pk::Vec3(1.0f, 1.0f, 0.0f) : pk::Vec3(0.7f, 0.7f, 0.0f));
        // The listener keeps its own copies of the references. It must not capture `out`, which
        // refers to a local of buildMenuPanels that has gone out of scope by the time a card is
        // clicked.
        pk::Ref<SlideView> view = out.carousel;
        pk::Ref<pk::Button> self = *button;
        button->onClick.addListener([view, self] {
            if (view && self) view->WhichBtnClicked(*self);
        });
        out.cards.push_back(*button);
        out.pagePlayButtons.push_back(*play->get<pk::Button>());
    }
    if (pk::SceneObject* city = pages ? pages->find("CityPage") : nullptr) out.cityMenu = city->get<CityMenu>();
}

// The car selection grid from data/screens/CarGrid.json, an entry per car.
void buildCarGrid(pk::SceneObject& canvas, int cars, MenuPanels& out) {
    const std::string file = screenPath("CarGrid");
    auto& carUi = pk::instantiate(pk::ScreenBuilder::templateOf(file, "CarUi"), &canvas);
    // Recorded before the check below, so the panel still reaches the canvas script and the menu
    // when the grid inside it cannot be filled.
    out.CarUi = carUi;
    out.carMenu = carUi.get<CarMenu>();
    auto* view = carUi.find("ScrollView");
    out.carScroll = view ? view->get<pk::ScrollRect>() : nullptr;
    pk::SceneObject* content = view ? view->find("Content") : nullptr;
    if (!out.carMenu || !content) {
        pk::Log::error("MenuPanelsRig: " + file + " has no car grid (CarUi with CarMenu and ScrollView/Content)");
        return;
    }
    CarMenu& grid = *out.carMenu;
    constexpr float kEntryStep = 440.0f;  // an entry's width and the gap to the next
    for (int i = 0; i < cars; ++i) {
        auto& entry = pk::instantiate(pk::ScreenBuilder::templateOf(file, "CarEntry"), content);
        entry.name = "Car" + std::to_string(i);
        // Added to the x the template already has, so the screen file decides where the first
        // entry stands: car 0 stays there and car 3 moves 3 * 440 = 1320 to the right.
        if (auto* rect = entry.get<pk::RectTransform>()) rect->anchoredPosition.x += kEntryStep * i;
        if (auto* image = entry.get<pk::Image>()) image->setSprite("car" + std::to_string(i));
        auto* button = entry.get<pk::Button>();
        if (button) {
            button->onClick.addBinding(pk::Ref<pk::Component>(&grid), "getCar", i);
            out.carButtons.push_back(*button);
        }
        // Entries are listed even when they carry no button, which keeps carList[i] on car i.
        grid.carList.push_back(entry);
        out.carList.push_back(entry);
    }
    // Widened to hold the entries: four cars give 4 * 440 = 1760.
    if (auto* rect = content->get<pk::RectTransform>()) rect->sizeDelta.x = kEntryStep * cars;
}

// The showroom parts the car grid drives; those not given are kept apart from the other
// builders' trees.
void wireShowroom(CarMenu& grid, const MenuPanelsParts& parts, const MenuPanels& out, pk::SceneObject& canvas, int cars) {
    pk::SceneObject* spare = nullptr;
    // Makes the holder on first use and returns the same one afterwards. When the garage has
    // supplied every part, no "ShowroomParts" object appears at all.
    auto spareParent = [&]() -> pk::SceneObject& {
        if (!spare) spare = &pk::create("ShowroomParts", &canvas);
        return *spare;
    };
    if (parts.ShowCars) {
        grid.ShowCars = parts.ShowCars;
    } else {
        auto& models = pk::create("ShowCars", &spareParent());
        for (int i = 0; i < cars; ++i) panel(("Car" + std::to_string(i)).c_str(), models, false);
        grid.ShowCars = models;
    }
    grid.ShowRoom = out.showRoom;
    grid.ShowRoomUI = out.ShowroomUI;
    // Only the chosen branch of the conditional runs, so a placeholder is created just when its
    // part was not given. The same holds for the parts below.
    grid.Lock = parts.Lock ? parts.Lock : pk::Ref<pk::SceneObject>(panel("Lock", spareParent(), false));
    grid.BuyButton = parts.BuyButton ? parts.BuyButton : pk::Ref<pk::SceneObject>(panel("BuyButton", spareParent(), false));
    grid.PlayButton = parts.PlayButton ? parts.PlayButton : pk::Ref<pk::SceneObject>(panel("PlayButton", spareParent(), false));
    grid.LockTab = parts.LockTab ? parts.LockTab : pk::Ref<pk::SceneObject>(panel("LockTab", spareParent(), false));
    grid.PriceImage = parts.PriceImage ? parts.PriceImage : pk::Ref<pk::Image>(pk::create("Price", &spareParent()).add<pk::Image>());
    grid.prices = parts.prices;
    // Fills up only what the given list lacks: two names for four cars gain "price2" and "price3".
    // A list that is already long enough is kept whole.
    for (int i = static_cast<int>(grid.prices.size()); i < cars; ++i) grid.prices.push_back("price" + std::to_string(i));
}

}  // namespace

std::shared_ptr<const pk::AnimatorController> canvasAnimController() { return animatorGraph("MenuCanvas"); }

std::shared_ptr<const pk::AnimatorController> headerAnimController() { return animatorGraph("MenuHeader"); }

std::shared_ptr<const pk::AnimatorController> onBoardingAnimController() { return animatorGraph("OnBoarding"); }

MenuPanels buildMenuPanels(pk::SceneObject& canvas, const MenuPanelsParts& parts) {
    // Only reported: the build carries on with the canvas as it is.
    if (canvas.name != "Canvas")
        pk::Log::error("MenuPanelsRig: the menu canvas is named \"" + canvas.name +
                       "\"; the car grid looks for \"Canvas\" to reach its animator");
    MenuPanels out;
    auto& script = canvas.get<CanvasAnim>() ? *canvas.get<CanvasAnim>() : canvas.add<CanvasAnim>();
    out.canvasScript = script;
    out.canvasAnim = animatorOn(canvas, canvasAnimController());

    auto& body = panel("Body", canvas, true);
    out.body = body;
    buildFrontPage(body, out);

    // These five have to be settled before the car grid is wired, as wireShowroom copies showRoom
    // and ShowroomUI out of `out`. Those made here start inactive, leaving only "Body" showing.
    out.levelUI = orMake(parts.levelUI, "LevelUI", canvas, false);
    out.PLevels = orMake(parts.PLevels, "PLevels", canvas, false);
    out.carsList = orMake(parts.carsList, "CarsList", canvas, false);
    out.showRoom = orMake(parts.showRoom, "ShowRoom", canvas, false);
    out.ShowroomUI = orMake(parts.ShowroomUI, "ShowroomUI", canvas, false);

    // A count of zero or less, such as an empty car table would give, falls back to four entries.
    const int cars = parts.cars > 0 ? parts.cars : 4;
    buildCarGrid(canvas, cars, out);
    // Without a CarMenu there is nothing to wire, and no spare showroom parts are made either.
    if (out.carMenu) wireShowroom(*out.carMenu, parts, out, canvas, cars);

    script.Clip = sounds::gameClip("pageSwipe");
    script.shripsoud = sounds::gameClip("carSwap");
    // Filled in after buildCarGrid, which is what sets CarUi; any earlier and the script would
    // hold an empty reference to it.
    script.levelUI = out.levelUI;
    script.body = out.body;
    script.CarUi = out.CarUi;
    script.showRoom = out.showRoom;
    script.ShowroomUI = out.ShowroomUI;
    script.PLevels = out.PLevels;
    script.carsList = out.carsList;

    auto& header = orMake(parts.header, "Header", canvas, true);
    out.HeaderAnim = animatorOn(header, headerAnimController());

    // Unlike the panels above, the overlay gets no placeholder: if its file yields none, both
    // references stay empty and wirePanels passes the empty animator on.
    if (pk::SceneObject* overlay = pk::ScreenBuilder::build(screenPath("OnBoarding"), &canvas).top("OnBoarding")) {
        out.onBoarding = overlay;
        out.OnBoardingAnim = animatorOn(*overlay, onBoardingAnimController());
    }
    return out;
}

// Overwrites the garage's share of `parts` and leaves levelUI, PLevels, header and cars for the
// caller to set. Call it before buildMenuPanels, which reads `parts` only while it runs.
void takeGarage(MenuPanelsParts& parts, const Garage& garage) {
    parts.carsList = garage.carsList;
    parts.showRoom = garage.showRoom;
    parts.ShowroomUI = garage.showroomUI;
    parts.ShowCars = garage.showCars;
    parts.Lock = garage.lock;
    parts.BuyButton = garage.buyButton;
    parts.PlayButton = garage.playButton;
    parts.LockTab = garage.lockButton;
    parts.PriceImage = garage.priceImage;
    parts.prices = garage.priceSprites;
}

// Has to run before anything that reads these fields from the menu: buildMainMenu puts the
// progress texts and the advert panel under menu.body straight afterwards. The play buttons,
// canvas script and car grid are not passed on here; the caller takes what it needs from `panels`.
void wirePanels(UIController& menu, const MenuPanels& panels) {
    menu.canvasAnim = panels.canvasAnim;
    menu.HeaderAnim = panels.HeaderAnim;
    menu.OnBoardingAnim = panels.OnBoardingAnim;
    menu.body = panels.body;
    menu.levelUI = panels.levelUI;
    menu.PLevels = panels.PLevels;
    menu.CarUi = panels.CarUi;
    menu.showRoom = panels.showRoom;
    menu.ShowroomUI = panels.ShowroomUI;
    menu.carsList = panels.carsList;
}

}  // namespace scenes
