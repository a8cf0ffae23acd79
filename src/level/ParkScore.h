#pragma once
#include <optional>
#include <string>
#include <vector>

#include "level/StarRule.h"
#include "platform/engine/Engine.h"

// How well the car was parked: its pose at the win measured in the bay's own frame, the
// contacts it made on the way, and the score and stars they earn. The win rule itself is the
// car's; this only measures the park that rule accepted.
//
// The bay's frame: its forward is the parking area's +z; the car drives in from the open end,
// so "deeper" is away from it, and a driver facing into the bay has "right" on the side of
// forward x up.
class ParkScore : public pk::Component {
    PK_COMPONENT(ParkScore)
public:
    static inline pk::Ref<ParkScore> Instance;

    // The bay, set by the level's builder.
    float bayLength = 5.8f;
    float bayWidth = 2.8f;
    bool openAtBack = true;                // drives in from the area's -z end
    std::optional<float> requiredHeading;  // where the level's rule asks one: nose into the bay only
    std::vector<StarRule> starRules;       // one star, two, three: each harder than the last
    float levelSeconds = 0.0f;             // the countdown's time at the start

    // The figures, once `measured`.
    bool measured = false;
    float lateralCm = 0.0f;       // + right of a driver facing into the bay
    float longitudinalCm = 0.0f;  // + deeper than the bay's centre
    float headingDeg = 0.0f;      // + turned to the right of the bay's axis
    float speedKmh = 0.0f;
    int contacts = 0;
    float hardestImpulse = 0.0f;
    float timeUsedS = 0.0f;
    int score = 0;
    int stars = 0;

    void awake() override;
    void start() override;

    // The car's body touched something solid (not floor): counted for the whole run. Contact
    // with the same thing again within `kTouchSteps` physics steps is the same touch (a scrape
    // along a wall comes and goes from step to step).
    void noteContact(pk::SceneObject& what, float impulse);
    static constexpr int kTouchSteps = 25;

    void fixedUpdate() override;
    // The win: measure the car where it stands. Only the first call of a level counts.
    void measure(const pk::SceneObject& car, float speedKmh, float timeUsedS);

    // The pose in the bay's frame, from world positions and yaw angles (degrees about y, 0 along
    // +z, 90 along +x), without the heading rule or either-way-round choice applied.
    struct Offsets {
        float lateralCm, longitudinalCm, headingDeg;
    };
    static Offsets offsets(const pk::Vec3& bayCentre, float bayYawDeg, bool openAtBack, const pk::Vec3& car,
                           float carYawDeg, bool eitherWayRound);
    // 100 for a centred, square, still, untouched park, falling as any error grows; 0 at worst.
    static int scoreFor(float lateralCm, float longitudinalCm, float headingDeg, float speedKmh, int contacts);
    static int starsFor(const std::vector<StarRule>& rules, float lateralCm, float longitudinalCm, float headingDeg,
                        int contacts);
    // The yaw (degrees about y) of a rotation: the heading its forward points at.
    static float yawOf(const pk::Quat& rotation);

    // "★★★ within 20 cm and 3°, no touch" in the player's language, for rule `stars` - 1.
    static std::string describeRule(const StarRule& rule, int stars);
    // "12 cm left, 4 cm short, 2° off, no touches, 18.4 s" in the player's language.
    std::string describe() const;

    static void reflect(pk::Reflector<ParkScore>& r);

private:
    struct LastTouch {
        pk::Ref<pk::SceneObject> what;
        int step = 0;
    };
    std::vector<LastTouch> touches_;
    int step_ = 0;
};
