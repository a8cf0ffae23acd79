#pragma once
#include <cstddef>
#include <functional>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace pk {
class Engine;
class Component;
class SceneObject;
}  // namespace pk

namespace app {

// The automation driver: one JSON command per line in, exactly one JSON line out for each,
// {"ok":true,...} or {"ok":false,"error":"..."}. Frames advance only when a command asks.
// Nothing a command does can end the driver except "quit" (or the game asking to quit).
class Driver {
public:
    // Answers one command. Gets the parsed command (an object with a string "op") and
    // returns the answer's fields besides "ok" (an object, or null for none). Throwing any
    // std::exception answers ok:false with its message.
    using Handler = std::function<nlohmann::json(const nlohmann::json& command)>;

    // The largest frame count one command may ask for, so a typo cannot hang the driver
    // (about 4.6 hours of game time at 60 frames a second).
    static constexpr long long kMaxFramesPerCommand = 1'000'000;

    explicit Driver(pk::Engine& engine);

    // Answers one command line; the answer has no line break.
    std::string handle(const std::string& line);
    // Reads commands until end of input, "quit", or the game asking to quit; empty lines are
    // skipped. Every answer is flushed at once. Returns the exit code (0).
    int run(std::istream& in, std::ostream& out);
    bool quitRequested() const { return quit_; }

    // Replaces the handler of an op (or adds one). The ads and drive ops answer "not
    // available" until the packages behind them plug in their own.
    void setHandler(const std::string& op, Handler handler);

    // Something that lives outside every scene, reached by "get" and "call" with
    // "service": NAME instead of "component".
    struct Service {
        std::map<std::string, std::function<nlohmann::json()>> fields;
        std::map<std::string, std::function<nlohmann::json(const nlohmann::json& arg)>> methods;
    };
    void addService(const std::string& name, Service service);

    // The object at the command's "path". A path that names several objects is refused with
    // each of them described, unless "match" (0-based, in that order) picks one.
    pk::SceneObject& objectAt(const nlohmann::json& c);
    // Every object at a path, the active scene's first, then the kept scene's.
    std::vector<pk::SceneObject*> objectsAt(const std::string& path) const;
    // With "path": the component of that type on that object ("index" picks among several
    // of that type, 0 by default); without: its one live instance.
    pk::Component& targetComponent(const nlohmann::json& c);

private:
    nlohmann::json dispatch(const nlohmann::json& command);

    nlohmann::json frames(const nlohmann::json& c);
    nlohmann::json seconds(const nlohmann::json& c);
    nlohmann::json pointer(const nlohmann::json& c);
    nlohmann::json key(const nlohmann::json& c);
    nlohmann::json press(const nlohmann::json& c);
    nlohmann::json call(const nlohmann::json& c);
    nlohmann::json get(const nlohmann::json& c);
    nlohmann::json active(const nlohmann::json& c);
    nlohmann::json text(const nlohmann::json& c);
    nlohmann::json scene(const nlohmann::json& c);
    nlohmann::json settings(const nlohmann::json& c);
    nlohmann::json log(const nlohmann::json& c);
    nlohmann::json analytics(const nlohmann::json& c);
    nlohmann::json clock(const nlohmann::json& c);
    nlohmann::json quit(const nlohmann::json& c);

    nlohmann::json runFrames(long long count, double dt);
    // The component of that type on `object`, or nullptr.
    pk::Component* componentOn(const pk::SceneObject& object, const std::string& type) const;
    Service& serviceFor(const nlohmann::json& c);

    pk::Engine& engine_;
    std::map<std::string, Handler> handlers_;
    std::map<std::string, Service> services_;
    std::size_t logCursor_ = 0;  // from the first line, so the first read shows start-up
    std::size_t analyticsCursor_ = 0;
    bool quit_ = false;
};

}  // namespace app
