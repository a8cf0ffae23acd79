#pragma once
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Engine.h"

// The opening scene: the intro animation calls playsound with its sounds; from sound 1 on,
// a held touch takes the player to the main menu.
class SplashScreen : public pk::Component {
    PK_COMPONENT(SplashScreen)
public:
    std::vector<pk::ClipRef> audioClips;
    pk::Ref<pk::AudioSource> audioSource;
    bool tap = false;

    void awake() override;
    void start() override;
    void update() override;

    void playsound(int i);

    static constexpr const char* kMenuScene = "MainMenu";
    static void reflect(pk::Reflector<SplashScreen>& r);

private:
    bool leaving_ = false;  // the menu load has been asked for
};
