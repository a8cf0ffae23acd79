// SDL's events as the game sees them: the mouse and touches reach the UI's fingers with
// their ids, SDL's synthetic copies are dropped, keys get the game's names, and minimising
// is going to the background only where the lifecycle is live.
#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/render/SdlInput.h"
#include "platform/ui/Button.h"
#include "platform/ui/HoldButton.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiScreen.h"

namespace {

class SdlInputTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError(); }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_EVENTS); }

    static void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    static SDL_Event mouse(Uint32 type, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        e.button.which = which;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        return e;
    }
    static SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID device = 7) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = device;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    }
    pk::SdlInput::Notices pump(bool lifecycle = true) { return input.pump(pk::Vec2(1920, 1080), 1.0f, ui, lifecycle); }

    pk::Engine engine;
    pk::UiScreen ui;
    pk::SdlInput input;
};

using pk::SdlInput;

TEST_F(SdlInputTest, MouseAndTouchesReachTheWidgetsOnceEach) {
    auto& canvas = pk::create("Canvas");
    auto& button = pk::create("Button", &canvas);
    auto& r = button.add<pk::RectTransform>();
    r.sizeDelta = {400, 200};
    auto& click = button.add<pk::Button>();
    auto& pedal = pk::create("Pedal", &canvas);
    auto& pr = pedal.add<pk::RectTransform>();
    pr.anchorMin = pr.anchorMax = pr.pivot = {1, 0};
    pr.sizeDelta = {200, 200};
    auto& hold = pedal.add<pk::HoldButton>();
    ui.setScreen({1920, 1080});

    // A mouse click; the same click again as SDL's copy of a touch is dropped.
    push(mouse(SDL_MOUSEBUTTONDOWN, 960, 540));
    push(mouse(SDL_MOUSEBUTTONUP, 960, 540));
    push(mouse(SDL_MOUSEBUTTONDOWN, 960, 540, SDL_TOUCH_MOUSEID));
    push(mouse(SDL_MOUSEBUTTONUP, 960, 540, SDL_TOUCH_MOUSEID));
    pump();
    EXPECT_EQ(click.clickCount(), 1);

    // One finger holds the pedal while another taps the button; the mouse's copy of a
    // touch device event is dropped.
    push(finger(SDL_FINGERDOWN, 11, 1820 / 1920.0f, 980 / 1080.0f));
    push(finger(SDL_FINGERDOWN, 12, 0.5f, 0.5f));
    push(finger(SDL_FINGERDOWN, 13, 0.5f, 0.5f, SDL_MOUSE_TOUCHID));
    pump();
    EXPECT_TRUE(hold.held());
    EXPECT_EQ(pk::Input::touches().size(), 0u) << "latched only at the next frame";
    engine.frame(1.0 / 60.0);
    EXPECT_EQ(pk::Input::touchCount(), 2);
    push(finger(SDL_FINGERUP, 12, 0.5f, 0.5f));
    pump();
    EXPECT_EQ(click.clickCount(), 2);
    EXPECT_TRUE(hold.held()) << "the other finger still holds the pedal";
    push(finger(SDL_FINGERUP, 11, 1820 / 1920.0f, 980 / 1080.0f));
    pump();
    EXPECT_FALSE(hold.held());
}

TEST_F(SdlInputTest, KeysAndWindowNotices) {
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_ESCAPE;
    push(key);
    pump();
    engine.frame(1.0 / 60.0);
    EXPECT_TRUE(pk::Input::key("escape"));
    key.type = SDL_KEYUP;
    push(key);
    pump();
    engine.frame(1.0 / 60.0);
    EXPECT_FALSE(pk::Input::key("escape"));
    EXPECT_EQ(SdlInput::keyName(SDLK_a), "a");
    EXPECT_EQ(SdlInput::keyName(SDLK_LEFT), "left");
    EXPECT_EQ(SdlInput::keyName(SDLK_AC_BACK), "escape") << "the phone's back key";

    SDL_Event window{};
    window.type = SDL_WINDOWEVENT;
    struct Case {
        Uint8 event;
        bool lifecycle, background, foreground;
    } const cases[] = {
        {SDL_WINDOWEVENT_FOCUS_LOST, true, false, false},  // only focus: not the background
        {SDL_WINDOWEVENT_MINIMIZED, false, false, false},  // under automation: the driver says
        {SDL_WINDOWEVENT_MINIMIZED, true, true, false},
        {SDL_WINDOWEVENT_MINIMIZED, true, false, false},   // already there
        {SDL_WINDOWEVENT_RESTORED, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.event));
        window.window.event = c.event;
        push(window);
        const auto notices = pump(c.lifecycle);
        EXPECT_EQ(notices.background, c.background);
        EXPECT_EQ(notices.foreground, c.foreground);
    }
}

}  // namespace
