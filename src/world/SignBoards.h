#pragma once
#include <string>

#include "platform/engine/Engine.h"

// A road sign that, when the player car's body drives into it heading at its target, hides
// the level's UI and shows the sign through its own camera. The scene data pauses the game
// (pauseScene) while the sign is up; the next held touch resumes it and the board is gone.
class SignBoards : public pk::Component {
    PK_COMPONENT(SignBoards)
public:
    // The ray only looks for the sign's targets, which sit on this layer.
    static constexpr int kTargetLayer = 20;
    static constexpr std::uint32_t kTargetMask = 1u << kTargetLayer;

    float rayDistance = 0.0f;        // metres
    pk::Ref<pk::SceneObject> camera;  // the sign's own camera; inactive until the sign is shown
    std::string text;                 // the key of the message shown with the sign

    void onTriggerEnter(const pk::TriggerContact& other) override;
    void update() override;

    void pauseScene();

    const pk::Ref<pk::SceneObject>& rememberedCanvas() const { return canvas; }

    static void reflect(pk::Reflector<SignBoards>& r);

private:
    pk::Ref<pk::SceneObject> canvas;  // the level's UI canvas, hidden while the sign is shown
};
