/*
 * Answers JSON commands, one per line, that step the engine, feed it input and inspect or operate
 * the running game. run reads a line, handle parses it, dispatch finds the handler for its "op",
 * and handle builds the one-line answer. A handler returns an object of fields, or null for a bare
 * success, and throws to refuse. In this class only runFrames steps the engine, so a script sets
 * input first and then sends "frames" or "seconds" to let the game react.
 */
#include "app/Driver.h"

#include <climits>
#include <cmath>
#include <istream>
#include <ostream>
#include <stdexcept>

#include "platform/analytics/Analytics.h"
#include "platform/engine/Application.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/Registry.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/StoredSettings.h"

namespace app {

using Json = nlohmann::json;

namespace {

// seconds() converts with 60 frames per second, so this step and that factor must change together.
constexpr double kDefaultFrameTime = 1.0 / 60.0;

// A command the driver refuses; its message is the answer's "error".
class CommandError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The replace handler swaps invalid UTF-8 for a replacement character, where the default one
// throws. handle relies on this, since it builds its answers outside its try block and an
// exception there would escape.
std::string jsonText(const std::string& text) { return Json(text).dump(-1, ' ', false, Json::error_handler_t::replace); }

std::string dumpSafe(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

// at() and get() throw on a missing or non-string "op", but dispatch has checked both before any
// handler runs.
std::string opOf(const Json& c) { return c.at("op").get<std::string>(); }

// The pointer refers into c, so it is valid only while the command lives. A key holding an
// explicit null counts as present, and the type checks then refuse it.
const Json* member(const Json& c, const char* name) {
    auto it = c.find(name);
    return it == c.end() ? nullptr : &*it;
}

const Json& required(const Json& c, const char* name) {
    if (const Json* v = member(c, name)) return *v;
    throw CommandError(opOf(c) + " needs \"" + name + "\"");
}

[[noreturn]] void wrongType(const Json& c, const char* name, const char* wanted, const Json& got) {
    throw CommandError(opOf(c) + ": \"" + name + "\" must be " + wanted + ", not " + dumpSafe(got));
}

std::string requiredString(const Json& c, const char* name) {
    const Json& v = required(c, name);
    // An empty string gets the same refusal as a wrong type, so callers can use the result as a
    // name without testing it again.
    if (!v.is_string() || v.get_ref<const std::string&>().empty()) wrongType(c, name, "a non-empty string", v);
    return v.get<std::string>();
}

bool requiredBool(const Json& c, const char* name) {
    const Json& v = required(c, name);
    if (!v.is_boolean()) wrongType(c, name, "true or false", v);
    return v.get<bool>();
}

double requiredNumber(const Json& c, const char* name) {
    const Json& v = required(c, name);
    if (!v.is_number()) wrongType(c, name, "a number", v);
    return v.get<double>();
}

// How a component is named in refusals.
std::string describe(const pk::Component& component) {
    return std::string(component.typeName()) + " on " + jsonText(component.object().path());
}

}  // namespace

// The handlers capture this, so a copied or moved Driver would hold handlers that still act on the
// first one. "ads" and "drive" start as refusals, which installAdsOps and installDriveOps replace
// through setHandler.
Driver::Driver(pk::Engine& engine) : engine_(engine) {
    handlers_ = {
        {"frames", [this](const Json& c) { return frames(c); }},
        {"seconds", [this](const Json& c) { return seconds(c); }},
        {"pointer", [this](const Json& c) { return pointer(c); }},
        {"key", [this](const Json& c) { return key(c); }},
        {"press", [this](const Json& c) { return press(c); }},
        {"call", [this](const Json& c) { return call(c); }},
        {"get", [this](const Json& c) { return get(c); }},
        {"active", [this](const Json& c) { return active(c); }},
        {"text", [this](const Json& c) { return text(c); }},
        {"scene", [this](const Json& c) { return scene(c); }},
        {"settings", [this](const Json& c) { return settings(c); }},
        {"log", [this](const Json& c) { return log(c); }},
        {"analytics", [this](const Json& c) { return analytics(c); }},
        {"clock", [this](const Json& c) { return clock(c); }},
        {"quit", [this](const Json& c) { return quit(c); }},
        {"ads", [](const Json&) -> Json { throw CommandError("adverts are not available in this build"); }},
        {"drive", [](const Json&) -> Json { throw CommandError("driving is not available in this build"); }},
    };
}

// An op that already has a handler gets the new one in its place, built-in ops included.
void Driver::setHandler(const std::string& op, Handler handler) { handlers_[op] = std::move(handler); }

void Driver::addService(const std::string& name, Service service) { services_[name] = std::move(service); }

// Exceptions from parsing or from a handler become an error answer, so one bad command does not
// end the session.
std::string Driver::handle(const std::string& line) {
    Json fields;
    std::string error;
    try {
        // With exceptions off, a syntax error gives a discarded value, which lets the refusal
        // carry its own short message.
        Json command = Json::parse(line, nullptr, /*allow_exceptions=*/false);
        if (command.is_discarded()) throw CommandError("the command is not valid JSON");
        fields = dispatch(command);
        // A number or array has no field names to merge beside "ok", so it counts as a failure of
        // the handler.
        if (!fields.is_null() && !fields.is_object()) throw CommandError("the handler gave an answer that is not an object");
    } catch (const std::exception& e) {
        error = e.what();
        // An empty error string means success below, so an exception without a message must be
        // given some text here.
        if (error.empty()) error = "the command failed";
    } catch (...) {
        error = "the command failed with an unexpected error";
    }

    if (!error.empty()) {
        // Limits the echo in the log to the first 200 bytes of the command.
        const std::string shown = line.size() > 200 ? line.substr(0, 200) + "..." : line;
        pk::Log::error("Automation command refused: " + error + " (" + shown + ")");
        return "{\"ok\":false,\"error\":" + jsonText(error) + "}";
    }
    // "ok" first, so a reader sees the outcome before the fields.
    std::string answer = "{\"ok\":true";
    // Null fields leave the answer as {"ok":true}, while {"frame":3} gives {"ok":true,"frame":3}.
    if (fields.is_object())
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            // A handler's own "ok" is dropped, since it would make a duplicate key and could
            // contradict the outcome.
            if (it.key() == "ok") continue;
            answer += "," + jsonText(it.key()) + ":" + dumpSafe(it.value());
        }
    return answer + "}";
}

int Driver::run(std::istream& in, std::ostream& out) {
    std::string line;
    while (std::getline(in, line)) {
        // Blank lines, including a lone carriage return, get no answer at all, so a client must
        // not wait for one.
        if (line.find_first_not_of(" \t\r\n") == std::string::npos) continue;
        // Flushed after each answer, because a client on a pipe may wait for it before sending its
        // next command.
        out << handle(line) << '\n' << std::flush;
        // Tested after writing, so the command that ends the game still gets its answer. End of
        // input ends the loop as well, and both return 0.
        if (quit_ || pk::Application::quitRequested()) break;
    }
    return 0;
}

Json Driver::dispatch(const Json& command) {
    if (!command.is_object()) throw CommandError("a command must be a JSON object, not " + dumpSafe(command));
    const Json* op = member(command, "op");
    if (!op) throw CommandError("the command has no \"op\"");
    if (!op->is_string()) throw CommandError("\"op\" must be a string, not " + dumpSafe(*op));
    auto it = handlers_.find(op->get<std::string>());
    if (it == handlers_.end()) throw CommandError("unknown op " + jsonText(op->get<std::string>()));
    return it->second(command);
}

// --- frames and input -----------------------------------------------------------------------

Json Driver::runFrames(long long count, double dt) {
    // A count of 0 runs nothing and just reports the engine's frame counter. After an early stop,
    // that counter shows how far the run really got.
    for (long long i = 0; i < count; ++i) {
        engine_.frame(dt);
        if (pk::Application::quitRequested()) break;  // the game has ended; the rest would be wasted
    }
    return {{"frame", engine_.framesRun()}};
}

Json Driver::frames(const Json& c) {
    const Json& n = required(c, "n");
    if (!n.is_number_integer()) wrongType(c, "n", "a whole number", n);
    // The parser stores non-negative integers as unsigned, so only a signed value can be below
    // zero. This must come before the unsigned comparison, where -1 would turn into a huge count
    // and get the wrong message.
    if (n.is_number_integer() && !n.is_number_unsigned() && n.get<long long>() < 0)
        wrongType(c, "n", "a whole number >= 0", n);
    // Compared as unsigned so that a count beyond the range of long long is refused here instead
    // of wrapping to a negative one.
    if (n.get<unsigned long long>() > static_cast<unsigned long long>(kMaxFramesPerCommand))
        throw CommandError("frames: at most " + std::to_string(kMaxFramesPerCommand) + " frames per command");
    double dt = kDefaultFrameTime;
    if (const Json* d = member(c, "dt")) {
        if (!d->is_number()) wrongType(c, "dt", "a number", *d);
        dt = d->get<double>();
        // Zero is refused as well as negative steps, and the negated form also catches a NaN.
        if (!(dt > 0.0 && dt <= 1.0)) wrongType(c, "dt", "more than 0 and at most 1", *d);
    }
    return runFrames(n.get<long long>(), dt);
}

Json Driver::seconds(const Json& c) {
    const double s = requiredNumber(c, "s");
    if (!(s >= 0.0)) wrongType(c, "s", "a number >= 0", c.at("s"));
    const double count = s * 60.0;
    // Checked on the double, before rounding, so llround only sees values that fit.
    if (count > static_cast<double>(kMaxFramesPerCommand))
        throw CommandError("seconds: at most " + std::to_string(kMaxFramesPerCommand / 60) + " s per command");
    // Rounds to the nearest whole frame: 0.5 s runs 30 frames, 0.01 s (0.6 of a frame) runs one,
    // and 0.005 s (0.3) runs none.
    return runFrames(std::llround(count), kDefaultFrameTime);
}

Json Driver::pointer(const Json& c) {
    pk::Input::setPointer(requiredBool(c, "held"));
    return nullptr;
}

Json Driver::key(const Json& c) {
    const std::string name = requiredString(c, "key");
    // The held flag is checked before setKey is called, so a bad command leaves the input as it
    // was.
    pk::Input::setKey(name, requiredBool(c, "held"));
    return nullptr;
}

// --- objects and components -----------------------------------------------------------------

std::vector<pk::SceneObject*> Driver::objectsAt(const std::string& path) const {
    std::vector<std::string> names;
    // Splits on every slash, so "A/B" gives A and B. A trailing slash adds an empty last name,
    // which matches only an object whose name is empty.
    for (std::size_t begin = 0;;) {
        const std::size_t end = path.find('/', begin);
        names.push_back(path.substr(begin, end == std::string::npos ? std::string::npos : end - begin));
        if (end == std::string::npos) break;
        begin = end + 1;
    }
    std::vector<pk::SceneObject*> found;
    // A lambda cannot name itself, so it is passed in as self to recurse. depth is the index in
    // names that this object has to match.
    auto walk = [&](auto& self, pk::SceneObject& object, std::size_t depth) -> void {
        // An object waiting to be destroyed is skipped with everything below it, so a command
        // cannot reach something about to go. Activity is not tested, so inactive objects are
        // found.
        if (object.destroyPending() || object.name != names[depth]) return;
        if (depth + 1 == names.size()) {
            found.push_back(&object);
            return;
        }
        // Follows every child and does not stop at the first hit, since siblings may share a name.
        for (auto& child : object.children()) self(self, *child, depth + 1);
    };
    // The active scene comes first, then the kept one, each in tree order. "match" indexes this
    // list, so changing the order changes which object a script reaches.
    for (pk::Scene* scene : {&engine_.activeScene(), &engine_.keptScene()})
        for (auto& root : scene->roots()) walk(walk, *root, 0);
    return found;
}

namespace {

// Tells apart objects that share a path: the place of each step among its siblings.
std::string whereIs(const pk::SceneObject& object, const pk::Engine& engine) {
    // Built from the object up to its root, each step put in front, giving for example
    // "Menu"[0]/"Play"[2]. The sibling index separates two objects with equal paths.
    std::string steps;
    for (const pk::SceneObject* o = &object; o; o = o->parent())
        steps = jsonText(o->name) + "[" + std::to_string(o->siblingIndex()) + "]" + (steps.empty() ? "" : "/") + steps;
    // The cast is needed to call keptScene() on a const engine; its address is only compared.
    const bool kept = object.scene() == &const_cast<pk::Engine&>(engine).keptScene();
    return steps + (kept ? " in the kept scene" : "") + (object.activeInHierarchy() ? ", active" : ", inactive");
}

}  // namespace

// Returns the one object a command means. Without "match" the path must be unique; with it, the
// number is a zero-based index into the objectsAt result, so 0 is accepted even when there is a
// single object.
pk::SceneObject& Driver::objectAt(const Json& c) {
    const std::string path = requiredString(c, "path");
    const auto found = objectsAt(path);
    if (found.empty()) throw CommandError(opOf(c) + ": no object at " + jsonText(path));
    if (const Json* m = member(c, "match")) {
        if (!m->is_number_integer() || (!m->is_number_unsigned() && m->get<long long>() < 0))
            wrongType(c, "match", "a whole number >= 0", *m);
        const auto index = m->get<unsigned long long>();
        if (index >= found.size())
            throw CommandError(opOf(c) + ": \"match\" " + std::to_string(index) + " but " + std::to_string(found.size()) +
                               " object(s) at " + jsonText(path));
        return *found[index];
    }
    // Refuses rather than picking one, and lists each candidate under the number to send as
    // "match".
    if (found.size() > 1) {
        std::string which;
        for (std::size_t i = 0; i < found.size(); ++i)
            which += (i ? "; " : "") + std::to_string(i) + ": " + whereIs(*found[i], engine_);
        throw CommandError(opOf(c) + ": " + std::to_string(found.size()) + " objects at " + jsonText(path) + " (" + which +
                           "); give a \"match\"");
    }
    return *found.front();
}

// Returns the first component of that type on the object, or null. Components are looked up by
// type across the engine and then compared by the address of their object.
pk::Component* Driver::componentOn(const pk::SceneObject& object, const std::string& type) const {
    for (pk::Component* c : engine_.componentsNamed(type, true))
        if (&c->object() == &object) return c;
    return nullptr;
}

Driver::Service& Driver::serviceFor(const Json& c) {
    const std::string name = requiredString(c, "service");
    auto it = services_.find(name);
    if (it == services_.end()) {
        // The refusal lists the registered names, so a misspelt service can be corrected from the
        // answer alone.
        std::string known;
        for (const auto& [n, s] : services_) known += (known.empty() ? "" : ", ") + jsonText(n);
        throw CommandError(opOf(c) + ": no service " + jsonText(name) + " (there are: " + known + ")");
    }
    return it->second;
}

// Finds the component for call and get in one of two ways. With a "path", the type is searched on
// that object and "index" picks among several. Without one, the type itself must have exactly one
// instance.
pk::Component& Driver::targetComponent(const Json& c) {
    const std::string type = requiredString(c, "component");
    if (member(c, "path")) {
        pk::SceneObject& object = objectAt(c);
        std::vector<pk::Component*> onObject;
        for (pk::Component* found : engine_.componentsNamed(type, true))
            if (&found->object() == &object) onObject.push_back(found);
        if (onObject.empty()) throw CommandError(opOf(c) + ": no " + type + " on " + jsonText(object.path()));
        // Without "index" the first component is taken even if the object has several, unlike
        // objectAt, which refuses an ambiguous path.
        std::size_t index = 0;
        if (const Json* i = member(c, "index")) {
            if (!i->is_number_integer() || (!i->is_number_unsigned() && i->get<long long>() < 0))
                wrongType(c, "index", "a whole number >= 0", *i);
            index = i->get<std::size_t>();
            if (index >= onObject.size())
                throw CommandError(opOf(c) + ": \"index\" " + std::to_string(index) + " but " + jsonText(object.path()) +
                                   " has " + std::to_string(onObject.size()) + " " + type);
        }
        return *onObject[index];
    }
    auto found = engine_.componentsNamed(type, true);
    if (found.empty()) throw CommandError(opOf(c) + ": no " + type + " exists");
    if (found.size() > 1) {
        std::string where;
        // Names at most three places: with five components the message shows three paths and then
        // "...".
        for (std::size_t i = 0; i < found.size() && i < 3; ++i)
            where += (i ? ", " : "") + jsonText(found[i]->object().path());
        if (found.size() > 3) where += ", ...";
        throw CommandError(opOf(c) + ": " + std::to_string(found.size()) + " " + type +
                           " components exist (" + where + "); give a \"path\"");
    }
    return *found.front();
}

Json Driver::press(const Json& c) {
    pk::SceneObject& object = objectAt(c);
    // Taken before the click, so the last refusal below need not ask the object for its path after
    // the click's own code has run.
    const std::string path = jsonText(object.path());
    pk::Component* button = componentOn(object, "Button");
    if (!button) throw CommandError("press: no Button on " + path);
    // A press is refused wherever the button could not take it, and each check has its own message
    // so a script learns which condition failed.
    if (!object.activeInHierarchy()) throw CommandError("press: the button at " + path + " is inactive");
    if (!button->enabled()) throw CommandError("press: the button at " + path + " is disabled");
    const Json interactable = pk::Registry::field(*button, "interactable");
    if (!interactable.is_boolean() || !interactable.get<bool>())
        throw CommandError("press: the button at " + path + " is not interactable");
    const Json clicked = pk::Registry::call(*button, "click");
    // Only an explicit false counts as a refused click; a click that returns nothing is taken as a
    // success.
    if (clicked.is_boolean() && !clicked.get<bool>())
        throw CommandError("press: the button at " + path + " did not take the click");
    return nullptr;
}

Json Driver::call(const Json& c) {
    const std::string method = requiredString(c, "method");
    // Stays null when no "arg" is given, and that null is passed on to the method.
    Json arg;
    if (const Json* a = member(c, "arg")) {
        if (a->is_object() || a->is_array()) wrongType(c, "arg", "an int, bool, number or string", *a);
        arg = *a;
    }
    // "service" is looked at first, so a command that also names a component goes to the service.
    if (member(c, "service")) {
        Service& service = serviceFor(c);
        auto it = service.methods.find(method);
        if (it == service.methods.end())
            throw CommandError("call: " + c.at("service").get<std::string>() + " has no operation " + jsonText(method));
        Json result = it->second(arg);
        // An operation without a result answers with a bare ok, not with a null "value".
        if (result.is_null()) return nullptr;
        return {{"value", std::move(result)}};
    }
    pk::Component& component = targetComponent(c);
    // Asked first, so that a misspelt method gets a refusal naming the component and its path.
    if (!pk::Registry::hasMethod(component, method))
        throw CommandError("call: " + describe(component) + " has no operation " + jsonText(method));
    Json result = pk::Registry::call(component, method, arg);
    if (result.is_null()) return nullptr;
    return {{"value", std::move(result)}};
}

Json Driver::get(const Json& c) {
    const std::string field = requiredString(c, "field");
    if (member(c, "service")) {
        Service& service = serviceFor(c);
        auto it = service.fields.find(field);
        if (it == service.fields.end())
            throw CommandError("get: " + c.at("service").get<std::string>() + " has no field " + jsonText(field));
        // Unlike call, a null is still reported as "value", since here it is the state that was
        // asked for.
        return {{"value", it->second()}};
    }
    pk::Component& component = targetComponent(c);
    return {{"value", pk::Registry::field(component, field)}};
}

Json Driver::active(const Json& c) {
    pk::SceneObject& object = objectAt(c);
    return {{"value", object.activeInHierarchy()}, {"self", object.activeSelf()}};
}

Json Driver::text(const Json& c) {
    pk::SceneObject& object = objectAt(c);
    pk::Component* label = componentOn(object, "Text");
    if (!label) throw CommandError("text: no Text on " + jsonText(object.path()));
    return {{"value", pk::Registry::field(*label, "text")}};
}

// --- state of the game ----------------------------------------------------------------------

Json Driver::scene(const Json&) {
    return {{"name", engine_.activeSceneName()}, {"index", engine_.activeSceneIndex()}};
}

Json Driver::settings(const Json&) {
    pk::StoredSettings* store = pk::StoredSettings::current();
    // Without a current store the answer is an empty object, so a script can read "values" the
    // same way in both cases.
    Json values = store ? store->entries() : Json::object();
    if (!values.is_object()) values = Json::object();
    return {{"values", std::move(values)}};
}

Json Driver::log(const Json&) {
    Json lines = Json::array();
    for (const auto& line : pk::Log::since(logCursor_)) lines.push_back(line.text);
    return {{"lines", std::move(lines)}};
}

Json Driver::analytics(const Json&) {
    Json events = Json::array();
    for (const auto& event : pk::analytics::Service::instance().eventsSince(analyticsCursor_)) {
        // Both stay null unless the event has the parameter with the expected type. A level held
        // as a string or a floating-point number is therefore reported as null.
        Json content = nullptr;
        Json level = nullptr;
        if (const auto* p = event.parameter(pk::analytics::kParameterContent))
            if (const auto* s = std::get_if<std::string>(&p->value)) content = *s;
        if (const auto* p = event.parameter(pk::analytics::kParameterLevel))
            if (const auto* i = std::get_if<std::int64_t>(&p->value)) level = *i;
        events.push_back({{"name", event.name}, {"content", content}, {"level", level}});
    }
    return {{"events", std::move(events)}};
}

Json Driver::clock(const Json& c) {
    const Json* set = member(c, "set");
    const Json* advance = member(c, "advance_s");
    // The two tests are equal when both keys or neither are present, and both cases are refused.
    if ((set != nullptr) == (advance != nullptr)) throw CommandError("clock needs either \"set\" or \"advance_s\"");
    if (set) {
        if (!set->is_string()) wrongType(c, "set", "a local time \"YYYY-MM-DDTHH:MM:SS\"", *set);
        // The offset in force at the time given, not today's: a date across a daylight-saving
        // change is otherwise an hour out.
        const auto local = pk::DateTime::parseInSystemZone(set->get<std::string>());
        if (!local) wrongType(c, "set", "a local time \"YYYY-MM-DDTHH:MM:SS\"", *set);
        pk::Clock::setFixed(*local);
    } else {
        if (!advance->is_number()) wrongType(c, "advance_s", "a number", *advance);
        // There is no range check here, so a negative number of seconds is passed on as it is.
        pk::Clock::advance(advance->get<double>());
    }
    // Read after the change, so the answer shows the time the game will now see.
    const pk::DateTime now = pk::Clock::now();
    return {{"now", now.iso()}, {"utc_offset_s", now.utcOffsetSeconds}};
}

Json Driver::quit(const Json&) {
    // quit_ makes run stop after this answer is written, while Application::quit tells the rest of
    // the program.
    quit_ = true;
    pk::Application::quit();
    return nullptr;
}

}  // namespace app
