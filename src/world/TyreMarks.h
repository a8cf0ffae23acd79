#pragma once
#include <optional>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/visual/Visual.h"

// Dark marks laid on the floor under the car's wheels while its tyres slide (a skid, a
// handbrake turn), left where they were laid for the rest of the level. Drawn only: the
// marks are flat see-through boxes under a scene root "TyreMarks", the oldest reused once
// there are kMaxMarks.
class TyreMarks : public pk::Component {
    PK_COMPONENT(TyreMarks)
public:
    static constexpr float kMinSlip = 0.35f;     // the vehicle's tyre slip from which a mark is laid
    static constexpr float kStepMetres = 0.3f;   // a new piece of mark each this far a wheel moves
    static constexpr int kMaxMarks = 240;

    pk::Material look;  // the marks' paint (see-through, dark)
    // Pieces laid so far (read by tests and the driver).
    int laid = 0;

    void fixedUpdate() override;
    static void reflect(pk::Reflector<TyreMarks>& r);

private:
    void lay(const pk::Vec3& from, const pk::Vec3& to);

    std::vector<std::optional<pk::Vec3>> last_;  // per wheel: where its mark ends, while sliding
    pk::Ref<pk::SceneObject> root_;
    std::vector<pk::Ref<pk::SceneObject>> marks_;
};
