#pragma once
#include "platform/engine/Engine.h"

// Every frame, the damage percentage of each of the player car's five detachable parts, as
// the vehicle package reports them, for the car rules to compare with their thresholds.
class Get_Damege_data : public pk::Component {
    PK_COMPONENT(Get_Damege_data)
public:
    static inline pk::Ref<Get_Damege_data> Instance;

    float damagePercentageHood = 0.0f;
    float damagePercentageTrunk = 0.0f;
    float damagePercentageBumperF = 0.0f;
    float damagePercentageBumperR = 0.0f;
    float damagePercentageDoors = 0.0f;

    void awake() override;
    void start() override;
    void update() override;

    static void reflect(pk::Reflector<Get_Damege_data>& r);

private:
    void readDamage();
};
