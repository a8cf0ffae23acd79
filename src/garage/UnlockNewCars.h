#pragma once
#include "platform/engine/Engine.h"
#include "platform/ui/Button.h"

// The new-car offer's button on the win screen: back to the main menu, which opens the car
// list on the car to buy.
class UnlockNewCars : public pk::Component {
    PK_COMPONENT(UnlockNewCars)
public:
    pk::Ref<pk::Button> btn;

    void start() override;

    static void reflect(pk::Reflector<UnlockNewCars>& r);

private:
    void TaskOnClick();
};
