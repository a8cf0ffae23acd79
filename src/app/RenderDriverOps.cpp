#include "app/RenderDriverOps.h"

#include <stdexcept>
#include <string>

#include "app/Driver.h"
#include "platform/engine/Engine.h"
#include "platform/render/RenderQuality.h"
#include "platform/render/Renderer.h"
#include "platform/ui/UiScreen.h"

namespace app {

namespace {
using Json = nlohmann::json;

float coordinate(const Json& c, const char* key) {
    auto it = c.find(key);
    if (it == c.end()) throw std::invalid_argument(std::string("missing \"") + key + "\"");
    if (!it->is_number()) throw std::invalid_argument(std::string("\"") + key + "\" must be a number");
    const double v = it->get<double>();
    if (!(v > -1e6 && v < 1e6)) throw std::invalid_argument(std::string("\"") + key + "\" is out of range");
    return static_cast<float>(v);
}

std::string text(const Json& c, const char* key) {
    auto it = c.find(key);
    if (it == c.end() || !it->is_string() || it->get<std::string>().empty())
        throw std::invalid_argument(std::string("\"") + key + "\" must be a non-empty string");
    return it->get<std::string>();
}

// What a finger names the object it reached, for the answer.
Json reached(pk::SceneObject* object) { return object ? Json(object->path()) : Json(); }
}  // namespace

void installRenderOps(Driver& driver, pk::Renderer* renderer, pk::UiScreen& screen) {
    driver.setHandler("screenshot", [renderer](const Json& c) -> Json {
        const std::string path = text(c, "path");
        if (!renderer) throw std::runtime_error("screenshot: no window (the game runs headless)");
        std::string error;
        if (!renderer->screenshot(path, error)) throw std::runtime_error("screenshot: " + error);
        const auto& stats = renderer->lastFrame();
        return {{"path", path}, {"draw_calls", stats.drawCalls}};
    });

    // The quality drawn with, for this run only (nothing stored): the preset, the highest
    // render scale and the dynamic scale, each optional; the answer is the choice in force and
    // the scale the last frame drew the world at.
    driver.setHandler("quality", [renderer](const Json& c) -> Json {
        pk::QualityChoice choice = pk::RenderQuality::current();
        if (auto it = c.find("preset"); it != c.end()) {
            const auto preset = it->is_string() ? pk::RenderQuality::parse(it->get<std::string>()) : std::nullopt;
            if (!preset) throw std::invalid_argument("\"preset\" must be \"low\", \"medium\" or \"high\"");
            choice.preset = *preset;
        }
        if (auto it = c.find("render_scale"); it != c.end()) {
            const double v = it->is_number() ? it->get<double>() : -1.0;
            if (!(v >= pk::RenderQuality::kLeastScale && v <= pk::RenderQuality::kMostScale))
                throw std::invalid_argument("\"render_scale\" must be a number from 0.5 to 1");
            choice.renderScale = static_cast<float>(v);
        }
        if (auto it = c.find("dynamic"); it != c.end()) {
            if (!it->is_boolean()) throw std::invalid_argument("\"dynamic\" must be true or false");
            choice.dynamic = it->get<bool>();
        }
        pk::RenderQuality::set(choice);
        pk::RenderQuality::setMeasurementWanted(false);
        const pk::QualityChoice& now = pk::RenderQuality::current();
        Json answer = {{"preset", pk::RenderQuality::name(now.preset)}, {"render_scale", now.renderScale}, {"dynamic", now.dynamic}};
        answer["drawn_scale"] = renderer ? Json(renderer->lastFrame().scale) : Json();
        return answer;
    });

    // A tap: the finger goes down, one frame passes (so code watching the pointer sees it
    // held), and it comes up at the same place.
    driver.setHandler("tap", [&driver, &screen](const Json& c) -> Json {
        const pk::Vec2 at(coordinate(c, "x"), coordinate(c, "y"));
        pk::SceneObject* target = screen.hit(at);
        const Json hitPath = reached(target);
        screen.down(0, at);
        driver.handle(R"({"op":"frames","n":1})");
        screen.up(0, at);
        return {{"hit", hitPath}, {"frame", pk::Engine::current().framesRun()}};
    });

    driver.setHandler("touch", [&screen](const Json& c) -> Json {
        auto idIt = c.find("id");
        if (idIt == c.end() || !idIt->is_number_integer() || idIt->get<long long>() < 0 || idIt->get<long long>() > 1000)
            throw std::invalid_argument("\"id\" must be a whole number from 0 to 1000");
        const int id = static_cast<int>(idIt->get<long long>());
        const pk::Vec2 at(coordinate(c, "x"), coordinate(c, "y"));
        const std::string phase = text(c, "phase");
        const Json hitPath = reached(screen.hit(at));
        if (phase == "down") screen.down(id, at);
        else if (phase == "move") screen.move(id, at);
        else if (phase == "up") screen.up(id, at);
        else throw std::invalid_argument("\"phase\" must be \"down\", \"move\" or \"up\"");
        return {{"hit", hitPath}};
    });

    driver.setHandler("rect", [&screen](const Json& c) -> Json {
        const std::string path = text(c, "path");
        pk::Engine& engine = pk::Engine::current();
        pk::SceneObject* object = engine.findPath(path);
        if (!object) throw std::runtime_error("no object at \"" + path + "\"");
        const pk::UiLayout& layout = screen.layout();
        const pk::UiNode* node = layout.find(object);
        if (!node || !object->activeInHierarchy()) return {{"shown", false}, {"reachable", false}};
        const pk::ScreenRect& r = node->rect;
        const pk::Vec2 size = layout.screen();
        const pk::Vec2 centre = r.centre();
        // A part scrolled out of its view is not there to tap, even where nothing covers it.
        const bool inside = centre.x >= 0 && centre.y >= 0 && centre.x < size.x && centre.y < size.y &&
                            node->clip.contains(centre);
        // Reached when nothing in front stops the tap first: it lands on the object, on one of
        // its parts (which hands it up), or on nothing at all for a label.
        pk::SceneObject* top = inside ? screen.topAt(centre) : nullptr;
        bool reachable = inside && (top == nullptr || screen.hit(centre) == object);
        for (pk::SceneObject* p = top; p && !reachable; p = p->parent())
            if (p == object) reachable = true;
        return {{"x", r.x}, {"y", r.y}, {"w", r.w}, {"h", r.h}, {"shown", true}, {"reachable", reachable}};
    });
}

}  // namespace app
