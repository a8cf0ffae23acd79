#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Registry.h"
#include "platform/ui/Color.h"

namespace pk {

// A point whose surroundings the world's lit shapes take their ambient light and reflections
// from, instead of the open sky's, while it is live: a studio round a car on show. The
// renderer draws what stands round the point (every shape but cars and see-through ones,
// within `reach`) into an environment once, the first frame the probe is live, and again
// only if it moves. The renderer reads the current probe directly; headless, nothing is drawn.
class EnvironmentProbe : public Component {
    PK_COMPONENT(EnvironmentProbe)
public:
    float reach = 30.0f;           // metres: shapes whose centre is further off are left out
    Color fill = Color::clear();   // what it sees where no shape stands; clear: the sky

    // The live probe enabled last, or nullptr.
    static EnvironmentProbe* current();
    Vec3 centre() const;

    void onEnable() override;
    void onDisable() override;

    static void reflect(Reflector<EnvironmentProbe>& r);
};

}  // namespace pk
