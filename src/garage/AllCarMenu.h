#pragma once
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/ui/Image.h"

// The car list panel: one entry per car with its picture, name, stars and state (usable,
// for sale, not yet available), redrawn from the progress store each time it is shown.
// Touching an entry opens the car selection on that car.
class AllCarMenu : public pk::Component {
    PK_COMPONENT(AllCarMenu)
public:
    std::vector<pk::Ref<pk::Image>> cars;  // the entries; each carries a button and its picture
    std::vector<std::string> CarsImages;
    std::vector<std::string> CarsName;
    std::vector<int> starsCount;
    int nameChildCount = 0;
    int starsChildCount = 1;
    int rankChildCount = 2;
    int maskChildCount = 3;
    int buyChildCount = 4;
    int lockedChildCount = 5;

    void onEnable() override;

    // i counts cars from 1.
    void CarMenuButton(int i);
    void BuyOnClick();

    static void reflect(pk::Reflector<AllCarMenu>& r);

private:
    void refresh();
    void showStars(pk::SceneObject& entry, std::size_t car);

    std::vector<int> buyListeners_;  // per entry: the buy button's listener id, 0 before the first
};
