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
#include "platform/ui/Button.h"
#include "platform/ui/HoldButton.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Scrollbar.h"
#include "platform/ui/Text.h"
#include "scenes/GarageRig.h"
#include "scenes/ScreenFiles.h"
#include "scenes/Widgets.h"

namespace scenes {

namespace {

// The locked city page's backdrop, before the lock opens and turns it white.
constexpr pk::Color kLockedBackdrop{0.35f, 0.35f, 0.35f, 1.0f};

pk::SceneObject& panel(const char* name, pk::SceneObject& parent, bool active) {
    auto& o = pk::create(name, &parent);
    o.setActive(active);
    return o;
}

pk::SceneObject& orMake(const pk::Ref<pk::SceneObject>& given, const char* name, pk::SceneObject& parent, bool active) {
    return given ? *given : panel(name, parent, active);
}

pk::Animator& animatorOn(pk::SceneObject& o, std::shared_ptr<const pk::AnimatorController> controller) {
    auto* a = o.get<pk::Animator>();
    if (!a) a = &o.add<pk::Animator>();
    a->setController(std::move(controller));
    return *a;
}

pk::Text& label(pk::SceneObject& o, std::string text) {
    auto& t = o.add<pk::Text>();
    t.setText(std::move(text));
    return t;
}

struct Mode {
    const char* card;
    const char* page;
    const char* title;
    const char* caption;
    const char* captionKey;
};
constexpr Mode kModes[] = {
    {"ParkingLotCard", "ParkingLotPage", "ParkingLotTitle", "Parking Lot", "panel.parkingLot"},
    {"ShipYardCard", "ShipYardPage", "ShipYardTitle", "Shipyard", "panel.shipyard"},
    {"CityCard", "CityPage", "CityTitle", "City", "panel.city"},
};

void buildFrontPage(pk::SceneObject& body, MenuPanels& out) {
    auto& barObject = pk::create("CarouselScrollbar", &body);
    auto& bar = barObject.add<pk::Scrollbar>();
    bar.setSize(1.0f / 3.0f);
    out.carouselScrollbar = bar;

    auto& row = pk::create("Carousel", &body);
    auto& carousel = row.add<SlideView>();
    carousel.scrollbar = barObject;
    out.carousel = carousel;

    auto& pages = pk::create("Pages", &body);
    auto& slider = pages.add<MainMenuSlider>();
    out.slider = slider;
    auto& titles = pk::create("Titles", &body);

    for (int i = 0; i < 3; ++i) {
        const Mode& m = kModes[i];
        // Card: 0 picture, 1 caption, 2 frame, 3 the cover over an unselected card.
        auto& card = pk::create(m.card, &row);
        auto& button = card.add<pk::Button>();
        pk::create("Picture", &card).add<pk::Image>().setSprite(std::string(m.card) + "Picture");
        localize(label(pk::create("Caption", &card), m.caption), m.captionKey);
        pk::create("Frame", &card).add<pk::Image>();
        panel("Cover", card, i != 0).add<pk::Image>().color = pk::Color{0.0f, 0.0f, 0.0f, 0.5f};
        card.transform().setLocalScale(i == 0 ? pk::Vec3(1.0f, 1.0f, 0.0f) : pk::Vec3(0.7f, 0.7f, 0.0f));
        pk::Ref<SlideView> view = carousel;
        pk::Ref<pk::Button> self = button;
        button.onClick.addListener([view, self] {
            if (view && self) view->WhichBtnClicked(*self);
        });
        out.cards.push_back(button);

        auto& page = panel(m.page, pages, i == 0);
        slider.menus.push_back(page);
        out.menus.push_back(page);
        auto& title = panel(m.title, titles, i == 0);
        localize(label(title, m.caption), m.captionKey);
        slider.Texts.push_back(title);
        out.Texts.push_back(title);

        if (i == 2) {
            // Bg first: the lock message and the play control sit over the backdrop.
            auto& bg = pk::create("Bg", &page).add<pk::Image>();
            bg.color = kLockedBackdrop;
            auto& locked = pk::create("Locked", &page);
            localize(label(locked, "Finish every level to open the city"), "panel.cityLocked");
            auto& play = pk::create("Play", &page).add<pk::Button>();
            localize(label(pk::create("Text", &play.object()), "PLAY"), "menu.play");
            auto& lock = page.add<CityMenu>();
            lock.PlayButton = play;
            lock.TextField = locked;
            lock.Bg = bg;
            out.cityMenu = lock;
            out.pagePlayButtons.push_back(play);
        } else {
            auto& play = pk::create("Play", &page).add<pk::Button>();
            localize(label(pk::create("Text", &play.object()), "PLAY"), "menu.play");
            out.pagePlayButtons.push_back(play);
        }
    }
}

void buildCarGrid(pk::SceneObject& carUi, int cars, MenuPanels& out) {
    auto& grid = carUi.add<CarMenu>();
    out.carMenu = grid;
    grid.selectedTab = "tab_selected";
    grid.unSelectedTab = "tab_unselected";
    grid.Black = panel("Black", carUi, true);

    auto& left = pk::create("LeftArrow", &carUi).add<pk::HoldButton>();
    left.onPress.addBinding(pk::Ref<pk::Component>(&grid), "ScrollLeft");
    left.onRelease.addBinding(pk::Ref<pk::Component>(&grid), "fUp");
    auto& right = pk::create("RightArrow", &carUi).add<pk::HoldButton>();
    right.onPress.addBinding(pk::Ref<pk::Component>(&grid), "ScrollRight");
    right.onRelease.addBinding(pk::Ref<pk::Component>(&grid), "fUp");
    pk::create("Next", &carUi).add<pk::Button>().onClick.addBinding(pk::Ref<pk::Component>(&grid), "NextBtn");

    auto& viewObject = pk::create("ScrollView", &carUi);
    auto& view = viewObject.add<pk::ScrollRect>();
    view.vertical = false;
    auto& content = pk::create("Content", &viewObject);
    out.carScroll = view;
    for (int i = 0; i < cars; ++i) {
        auto& entry = pk::create("Car" + std::to_string(i), &content);
        entry.add<pk::Image>().setSprite("car" + std::to_string(i));
        auto& button = entry.add<pk::Button>();
        button.onClick.addBinding(pk::Ref<pk::Component>(&grid), "getCar", i);
        auto& price = pk::create("Price", &entry);
        label(pk::create("Label", &price), "");
        panel("LockCover", entry, true).add<pk::Image>().setSprite("lock");
        pk::create("Tab", &entry).add<pk::Image>().setSprite(grid.unSelectedTab);
        grid.carList.push_back(entry);
        out.carList.push_back(entry);
        out.carButtons.push_back(button);
    }
}

}  // namespace

std::shared_ptr<const pk::AnimatorController> canvasAnimController() { return animatorGraph("MenuCanvas"); }

std::shared_ptr<const pk::AnimatorController> headerAnimController() { return animatorGraph("MenuHeader"); }

std::shared_ptr<const pk::AnimatorController> onBoardingAnimController() { return animatorGraph("OnBoarding"); }

MenuPanels buildMenuPanels(pk::SceneObject& canvas, const MenuPanelsParts& parts) {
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

    out.levelUI = orMake(parts.levelUI, "LevelUI", canvas, false);
    out.PLevels = orMake(parts.PLevels, "PLevels", canvas, false);
    out.carsList = orMake(parts.carsList, "CarsList", canvas, false);
    out.showRoom = orMake(parts.showRoom, "ShowRoom", canvas, false);
    out.ShowroomUI = orMake(parts.ShowroomUI, "ShowroomUI", canvas, false);

    auto& carUi = panel("CarUi", canvas, false);
    out.CarUi = carUi;
    const int cars = parts.cars > 0 ? parts.cars : 4;
    buildCarGrid(carUi, cars, out);

    // Showroom parts the car grid drives; those not given are kept apart from the other
    // builders' trees.
    pk::SceneObject* spare = nullptr;
    auto spareParent = [&]() -> pk::SceneObject& {
        if (!spare) spare = &pk::create("ShowroomParts", &canvas);
        return *spare;
    };
    CarMenu& grid = *out.carMenu;
    if (parts.ShowCars) {
        grid.ShowCars = parts.ShowCars;
    } else {
        auto& models = pk::create("ShowCars", &spareParent());
        for (int i = 0; i < cars; ++i) panel(("Car" + std::to_string(i)).c_str(), models, false);
        grid.ShowCars = models;
    }
    grid.ShowRoom = out.showRoom;
    grid.ShowRoomUI = out.ShowroomUI;
    grid.Lock = parts.Lock ? parts.Lock : pk::Ref<pk::SceneObject>(panel("Lock", spareParent(), false));
    grid.BuyButton = parts.BuyButton ? parts.BuyButton : pk::Ref<pk::SceneObject>(panel("BuyButton", spareParent(), false));
    grid.PlayButton = parts.PlayButton ? parts.PlayButton : pk::Ref<pk::SceneObject>(panel("PlayButton", spareParent(), false));
    grid.LockTab = parts.LockTab ? parts.LockTab : pk::Ref<pk::SceneObject>(panel("LockTab", spareParent(), false));
    grid.PriceImage = parts.PriceImage ? parts.PriceImage : pk::Ref<pk::Image>(pk::create("Price", &spareParent()).add<pk::Image>());
    grid.prices = parts.prices;
    for (int i = static_cast<int>(grid.prices.size()); i < cars; ++i) grid.prices.push_back("price" + std::to_string(i));

    script.levelUI = out.levelUI;
    script.body = out.body;
    script.CarUi = out.CarUi;
    script.showRoom = out.showRoom;
    script.ShowroomUI = out.ShowroomUI;
    script.PLevels = out.PLevels;
    script.carsList = out.carsList;

    auto& header = orMake(parts.header, "Header", canvas, true);
    out.HeaderAnim = animatorOn(header, headerAnimController());

    auto& overlay = panel("OnBoarding", canvas, true);
    pk::create("Hand", &overlay).add<pk::Image>().setSprite("hand");
    label(pk::create("Message", &overlay), "");
    out.onBoarding = overlay;
    out.OnBoardingAnim = animatorOn(overlay, onBoardingAnimController());
    return out;
}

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
