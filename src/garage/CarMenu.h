#pragma once
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/ui/Image.h"

// The car selection grid: a scrolling row of car entries. Touching a car the player may
// drive selects it; touching a car not owned opens the showroom on it. Entry i's children:
// 0 (its child 0 carries the price label Text), 1 the lock cover, 2 the tab Image.
class CarMenu : public pk::Component {
    PK_COMPONENT(CarMenu)
public:
    static inline pk::Ref<CarMenu> Instance;

    pk::Ref<pk::SceneObject> Black;
    pk::Ref<pk::SceneObject> ShowCars;
    std::vector<pk::Ref<pk::SceneObject>> carList;
    std::string selectedTab;
    std::string unSelectedTab;
    pk::Ref<pk::SceneObject> ShowRoom;
    pk::Ref<pk::SceneObject> Lock;
    pk::Ref<pk::SceneObject> ShowRoomUI;
    pk::Ref<pk::SceneObject> BuyButton;
    pk::Ref<pk::SceneObject> PlayButton;
    pk::Ref<pk::SceneObject> LockTab;
    std::vector<std::string> prices;
    pk::Ref<pk::Image> PriceImage;

    void awake() override;
    void onEnable() override;
    void start() override;
    void update() override;

    void getCar(int i);
    void NextBtn();
    void ScrollLeft();
    void ScrollRight();
    void fUp();

    static void reflect(pk::Reflector<CarMenu>& r);

private:
    void setUpGrid();
    void setLabel(int i, const std::string& label);
    void setLockCover(int i, bool shown);
    void setTab(int i, const std::string& sprite);
    void setAllTabs(const std::string& sprite);

    bool scrollRight = false;
    bool scrollLeft = false;
};
