#pragma once
#include <string>
#include <vector>

#include "garage/CarTable.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Template.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

// The showroom's car shop: shows one car at a time (model, picture, name, brand tab, rating
// bars, stars), steps to the next or previous car and sells the next car in order for coins.
// The car on show is DataManager.selectedCarInShowroom. Sits on the showroom's controls
// panel, so its activation steps run each time the car selection opens the showroom.
class ShopScript : public pk::Component {
    PK_COMPONENT(ShopScript)
public:
    static inline pk::Ref<ShopScript> Instance;

    pk::Template Sucess;
    pk::Template CoinsNotEnough;
    pk::Ref<pk::SceneObject> Body;
    pk::Ref<pk::SceneObject> Lock;
    pk::Ref<pk::SceneObject> ShowCars;
    pk::Ref<pk::SceneObject> lockImg;
    std::vector<std::string> prices;  // price sprite per showroom index
    pk::Ref<pk::Image> Price;         // the price picture; its object shows only for a car not owned
    pk::Ref<pk::Text> PriceText;      // the price in coins beside the picture (none: the picture alone)
    pk::Ref<pk::Text> CarName;
    pk::Ref<pk::Slider> Acceleration;
    pk::Ref<pk::Slider> Brake;
    pk::Ref<pk::Slider> Handeling;
    pk::Ref<pk::Slider> Suspention;
    pk::Ref<pk::Image> AccelerationC;
    pk::Ref<pk::Image> BrekeC;
    pk::Ref<pk::Image> HandelingC;
    pk::Ref<pk::Image> SuspentionC;
    pk::Ref<pk::Image> Tab;
    std::string FerrariTab;
    std::string porcheTab;
    std::string asatonTab;
    std::vector<pk::Ref<pk::SceneObject>> carimages;
    std::vector<pk::Ref<pk::SceneObject>> Stars;
    pk::Ref<pk::SceneObject> PlayBtn;
    pk::Ref<pk::SceneObject> BuyBtn;
    pk::Ref<pk::SceneObject> LockBtn;
    pk::Ref<pk::SceneObject> NxtBtn;
    pk::Ref<pk::SceneObject> PrwBtn;

    void start() override;
    void onEnable() override;

    void NextCar();
    void PrewCar();
    void GetCar();

    // Coins asked for the car at a showroom index, from the car table; nothing for an index
    // outside it.
    static int carPrice(int index);

    // The rating band colours of the bars' fills.
    static constexpr pk::Color kRed = CarRating::kRed;
    static constexpr pk::Color kGreen = CarRating::kGreen;
    static constexpr pk::Color kYellow = CarRating::kYellow;

    // How long a purchase notice stays up, in seconds.
    static constexpr double kNoticeSeconds = 1.0;

    static void reflect(pk::Reflector<ShopScript>& r);

private:
    void setAllCarOff();
    void SetPowers();
};
