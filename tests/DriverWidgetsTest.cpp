// The driver's press and text commands against real widgets.
#include <gtest/gtest.h>

#include "app/Driver.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace {

using Json = nlohmann::json;

// Builds a small canvas scene and sends the driver JSON commands by object path. Play's listener
// adds one to the label, so the text command shows how many presses got through.
TEST(DriverWidgets, PressClicksOnlyActiveInteractableButtonsAndTextReadsLabels) {
    pk::Engine engine;
    engine.addScene("Menu", [](pk::Scene&) {
        auto& canvas = pk::create("Canvas");
        auto& label = pk::create("Label", &canvas).add<pk::Text>();
        // The listener parses this with std::stoi, which throws on text without a leading number,
        // so the count starts as a digit.
        label.setText("0");
        auto& play = pk::create("Play", &canvas).add<pk::Button>();
        play.onClick.addListener([&label] { label.setText(std::to_string(std::stoi(label.text()) + 1)); });
        auto& locked = pk::create("Locked", &canvas).add<pk::Button>();
        locked.interactable = false;
        auto& hidden = pk::create("Hidden", &canvas);
        hidden.setActive(false);
        // Inner is not switched off itself; only its parent is inactive.
        pk::create("Inner", &hidden).add<pk::Button>();
    });
    engine.loadSceneNow(0);
    app::Driver driver(engine);
    auto ask = [&](const Json& command) { return Json::parse(driver.handle(command.dump())); };

    EXPECT_TRUE(ask({{"op", "press"}, {"path", "Canvas/Play"}})["ok"]);
    EXPECT_TRUE(ask({{"op", "press"}, {"path", "Canvas/Play"}})["ok"]);
    EXPECT_EQ(ask({{"op", "text"}, {"path", "Canvas/Label"}})["value"], "2");
    // In order: not interactable, under an inactive parent, no button on the object, no such
    // object.
    for (const char* refused : {"Canvas/Locked", "Canvas/Hidden/Inner", "Canvas/Label", "Canvas/Nowhere"}) {
        const Json answer = ask({{"op", "press"}, {"path", refused}});
        EXPECT_FALSE(answer["ok"]) << refused;
        EXPECT_TRUE(answer.contains("error")) << refused;
    }
    // Still 2 after two accepted presses, so no refused press ran Play's listener.
    EXPECT_EQ(ask({{"op", "text"}, {"path", "Canvas/Label"}})["value"], "2");
    EXPECT_FALSE(ask({{"op", "text"}, {"path", "Canvas/Play"}})["ok"]) << "no text on a bare button";
}

}  // namespace
