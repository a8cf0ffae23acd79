/*
 * Turns animation graph data into controllers ready to play, or reports why it cannot. JSON text
 * is parsed, then Reader copies it into a plain AnimatorController, throwing at the first missing
 * or mistyped value. finish() follows with the checks that need the whole graph, collecting
 * problems instead of stopping, and turns names into vector positions. The lenient entry points
 * log what went wrong and hand back an empty controller, while fromJsonStrict() throws. States and
 * parameters must all be in place before finish() runs, because the stored indices are positions
 * in those vectors.
 */
#include "platform/anim/AnimatorController.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "platform/engine/Log.h"

namespace pk {

int AnimatorController::Layer::indexOf(const std::string& state) const {
    // The first match wins, so a second state of the same name could not be reached by name;
    // finish() reports such duplicates.
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == state) return static_cast<int>(i);
    return -1;
}

int AnimatorController::boolIndex(const std::string& parameter) const {
    for (std::size_t i = 0; i < bools.size(); ++i)
        if (bools[i].name == parameter) return static_cast<int>(i);
    return -1;
}

int AnimatorController::triggerIndex(const std::string& parameter) const {
    // The result is a position in triggers alone. Bools are numbered separately, so index 0 can
    // stand for a bool and for a trigger, and the condition's kind decides which list is meant.
    auto it = std::find(triggers.begin(), triggers.end(), parameter);
    return it == triggers.end() ? -1 : static_cast<int>(it - triggers.begin());
}

// Carries on after a problem, so one call can report several mistakes. The controller is changed
// even when problems come back: events are sorted, an empty default state name is filled in and
// indices are set.
std::vector<std::string> AnimatorController::finish() {
    std::vector<std::string> problems;
    // One set serves both kinds of parameter, so a bool and a trigger sharing a name also count as
    // a duplicate.
    std::set<std::string> parameterNames;
    for (const auto& b : bools)
        if (!parameterNames.insert(b.name).second) problems.push_back("parameter \"" + b.name + "\" is declared twice");
    for (const auto& t : triggers)
        if (!parameterNames.insert(t).second) problems.push_back("parameter \"" + t + "\" is declared twice");

    for (auto& layer : layers) {
        const std::string where = "layer \"" + layer.name + "\"";
        if (layer.states.empty()) problems.push_back(where + " has no states");
        // Starts afresh for each layer: two layers may both have a state "Intro", but one layer
        // may not have it twice.
        std::set<std::string> stateNames;
        for (auto& s : layer.states) {
            // Both names have a meaning of their own: "Any" as a transition's source matches no
            // particular state, and an empty default state name selects the first state.
            if (s.name.empty() || s.name == kAnyState)
                problems.push_back(where + ": a state may not be called \"" + s.name + "\"");
            if (!stateNames.insert(s.name).second) problems.push_back(where + ": state \"" + s.name + "\" is declared twice");
            if (!std::isfinite(s.length) || s.length < 0.0)
                problems.push_back(where + ": state \"" + s.name + "\" has length " + std::to_string(s.length));
            for (const auto& e : s.events) {
                if (e.handler.empty()) problems.push_back(where + ": state \"" + s.name + "\" has an event with no handler");
                // Both ends are allowed: in a state of length 2.0, events at 0.0 and 2.0 pass,
                // while one at 2.1 is reported.
                if (!std::isfinite(e.time) || e.time < 0.0 || e.time > s.length)
                    problems.push_back(where + ": event \"" + e.handler + "\" at " + std::to_string(e.time) +
                                       " s lies outside state \"" + s.name + "\"");
            }
            // The sort is stable, so events with equal times keep the order in which they were
            // declared.
            std::stable_sort(s.events.begin(), s.events.end(),
                             [](const Event& a, const Event& b) { return a.time < b.time; });
        }
        // Must come before the lookup below, which would otherwise search for an empty name and
        // give -1.
        if (layer.defaultState.empty() && !layer.states.empty()) layer.defaultState = layer.states.front().name;
        layer.defaultIndex = layer.indexOf(layer.defaultState);
        // A layer without states also ends up with -1 here, but that was already reported above,
        // so it is not reported twice.
        if (layer.defaultIndex < 0 && !layer.states.empty())
            problems.push_back(where + ": default state \"" + layer.defaultState + "\" does not exist");
        for (auto& t : layer.transitions) {
            const std::string arrow = where + ": transition " + t.from + " -> " + t.to;
            // -1 results both from "Any" and from an unknown name, which is why the check below
            // compares the name as well. A target gets no such exception: a transition to "Any" is
            // reported as leading to an unknown state.
            t.fromIndex = t.from == kAnyState ? -1 : layer.indexOf(t.from);
            t.toIndex = layer.indexOf(t.to);
            if (t.from != kAnyState && t.fromIndex < 0) problems.push_back(arrow + " starts at an unknown state");
            if (t.toIndex < 0) problems.push_back(arrow + " leads to an unknown state");
            for (const auto& c : t.conditions) {
                // The lookup follows the condition's kind, so a trigger condition naming a
                // declared bool is still a problem.
                const bool known = c.kind == Condition::Kind::Trigger ? triggerIndex(c.parameter) >= 0
                                                                      : boolIndex(c.parameter) >= 0;
                if (!known)
                    problems.push_back(arrow + " tests undeclared " +
                                       (c.kind == Condition::Kind::Trigger ? "trigger" : "bool") + " \"" +
                                       c.parameter + "\"");
            }
        }
    }
    return problems;
}

// Needs no finish(): without layers there are no indices to resolve.
std::shared_ptr<const AnimatorController> AnimatorController::empty(const std::string& name) {
    auto c = std::make_shared<AnimatorController>();
    c->name = name;
    return c;
}

std::shared_ptr<const AnimatorController> AnimatorController::checked(AnimatorController controller) {
    const auto problems = controller.finish();
    // The controller is moved from only on this path, so its name is still intact for the messages
    // and the fallback below.
    if (problems.empty()) return std::make_shared<const AnimatorController>(std::move(controller));
    for (const auto& p : problems) Log::error("Animator controller \"" + controller.name + "\": " + p);
    Log::error("Animator controller \"" + controller.name + "\" is unusable; using an empty one");
    return empty(controller.name);
}

namespace {

// Reads one controller, throwing a message that says where the data went wrong.
struct Reader {
    // The returned reference points into the given object, which must outlive its use.
    static const Json& member(const Json& object, const char* key, const std::string& where) {
        auto it = object.find(key);
        if (it == object.end()) throw std::runtime_error(where + " has no \"" + key + "\"");
        return *it;
    }
    static std::string text(const Json& object, const char* key, const std::string& where) {
        const Json& v = member(object, key, where);
        if (!v.is_string()) throw std::runtime_error(where + ": \"" + key + "\" is not a string");
        return v.get<std::string>();
    }
    // The fallback matters only when required is false. Integers are accepted too, so a length of
    // 2 reads as 2.0; whether the value is in range is left to finish().
    static double number(const Json& object, const char* key, const std::string& where, double fallback, bool required) {
        auto it = object.find(key);
        if (it == object.end()) {
            if (required) throw std::runtime_error(where + " has no \"" + key + "\"");
            return fallback;
        }
        if (!it->is_number()) throw std::runtime_error(where + ": \"" + key + "\" is not a number");
        return it->get<double>();
    }
    // Only a missing key gives the fallback. A key holding null, 0 or 1 throws, because none of
    // these is a JSON boolean.
    static bool flag(const Json& object, const char* key, const std::string& where, bool fallback) {
        auto it = object.find(key);
        if (it == object.end()) return fallback;
        if (!it->is_boolean()) throw std::runtime_error(where + ": \"" + key + "\" is not true or false");
        return it->get<bool>();
    }
    static const Json& list(const Json& object, const char* key, const std::string& where) {
        // Static because the function returns a reference; a local array would be gone before the
        // caller could loop over it.
        static const Json none = Json::array();
        auto it = object.find(key);
        if (it == object.end()) return none;
        if (!it->is_array()) throw std::runtime_error(where + ": \"" + key + "\" is not a list");
        return *it;
    }
    static void needObject(const Json& v, const std::string& where) {
        if (!v.is_object()) throw std::runtime_error(where + " is not an object");
    }

    // Fills out piece by piece, so after a throw it may hold part of the graph and must not be
    // played. Names are only copied here; whether they refer to anything is checked by finish(),
    // which lets a transition mention a state listed after it.
    static void read(const Json& data, AnimatorController& out) {
        needObject(data, "the controller");
        for (const Json& p : list(data, "parameters", "the controller")) {
            needObject(p, "a parameter");
            const std::string name = text(p, "name", "a parameter");
            const std::string where = "parameter \"" + name + "\"";
            const std::string type = text(p, "type", where);
            if (type == "bool")
                out.bools.push_back({name, flag(p, "default", where, false)});
            else if (type == "trigger")
                out.triggers.push_back(name);
            else
                throw std::runtime_error(where + " has unknown type \"" + type + "\" (bool or trigger)");
        }
        const Json& layers = list(data, "layers", "the controller");
        // A missing "layers" key arrives here as an empty list, so both cases give this error.
        if (layers.empty()) throw std::runtime_error("the controller has no layers");
        for (const Json& l : layers) {
            needObject(l, "a layer");
            AnimatorController::Layer layer;
            // The default matches the name AnimatorControllerBuilder gives its implicit layer.
            layer.name = l.contains("name") ? text(l, "name", "a layer") : "Base";
            const std::string where = "layer \"" + layer.name + "\"";
            if (l.contains("defaultState")) layer.defaultState = text(l, "defaultState", where);
            for (const Json& s : list(l, "states", where)) {
                needObject(s, where + ": a state");
                AnimatorController::State state;
                state.name = text(s, "name", where + ": a state");
                const std::string sw = where + ": state \"" + state.name + "\"";
                state.length = number(s, "length", sw, 0.0, true);
                state.loop = flag(s, "loop", sw, false);
                for (const Json& e : list(s, "events", sw)) {
                    needObject(e, sw + ": an event");
                    AnimatorController::Event event;
                    event.handler = text(e, "handler", sw + ": an event");
                    event.time = number(e, "time", sw + ": event \"" + event.handler + "\"", 0.0, true);
                    // The key is checked first because operator[] on a const Json must not be used
                    // with an absent key. Without "arg" the event keeps a null argument.
                    if (e.contains("arg")) event.arg = e["arg"];
                    state.events.push_back(std::move(event));
                }
                layer.states.push_back(std::move(state));
            }
            for (const Json& t : list(l, "transitions", where)) {
                needObject(t, where + ": a transition");
                AnimatorController::Transition tr;
                tr.from = text(t, "from", where + ": a transition");
                tr.to = text(t, "to", where + ": a transition");
                const std::string tw = where + ": transition " + tr.from + " -> " + tr.to;
                tr.hasExitTime = flag(t, "hasExitTime", tw, false);
                for (const Json& c : list(t, "conditions", tw)) {
                    needObject(c, tw + ": a condition");
                    AnimatorController::Condition cond;
                    // With both keys present "trigger" wins, and "bool" and "value" are ignored.
                    if (c.contains("trigger")) {
                        cond.kind = AnimatorController::Condition::Kind::Trigger;
                        cond.parameter = text(c, "trigger", tw);
                    } else if (c.contains("bool")) {
                        cond.kind = AnimatorController::Condition::Kind::Bool;
                        cond.parameter = text(c, "bool", tw);
                        // Without "value" the condition expects true, so {"bool": "Ready"} holds
                        // while Ready is true.
                        cond.expected = flag(c, "value", tw, true);
                    } else {
                        throw std::runtime_error(tw + ": a condition names neither \"trigger\" nor \"bool\"");
                    }
                    tr.conditions.push_back(std::move(cond));
                }
                layer.transitions.push_back(std::move(tr));
            }
            out.layers.push_back(std::move(layer));
        }
    }
};

}  // namespace

std::shared_ptr<const AnimatorController> AnimatorController::fromJson(const Json& data) {
    AnimatorController controller;
    // The name is picked up before reading starts, so that the error message and the empty
    // fallback can carry it. A name that is missing or not a string is no error and simply stays
    // empty.
    if (data.is_object()) {
        if (auto it = data.find("name"); it != data.end() && it->is_string()) controller.name = it->get<std::string>();
    }
    try {
        Reader::read(data, controller);
    } catch (const std::exception& e) {
        Log::error("Animator controller \"" + controller.name + "\": " + e.what() + "; using an empty one");
        return empty(controller.name);
    }
    return checked(std::move(controller));
}

// Nothing is caught here, so an exception from Reader reaches the caller as it is and names a
// single mistake. Problems from finish() are joined into one message instead, in the form "first;
// second".
std::shared_ptr<const AnimatorController> AnimatorController::fromJsonStrict(const Json& data) {
    AnimatorController controller;
    Reader::read(data, controller);
    const auto problems = controller.finish();
    if (!problems.empty()) {
        std::string all;
        for (const auto& p : problems) all += (all.empty() ? "" : "; ") + p;
        throw std::runtime_error("animator graph \"" + controller.name + "\": " + all);
    }
    return std::make_shared<const AnimatorController>(std::move(controller));
}

std::shared_ptr<const AnimatorController> AnimatorController::fromJsonText(const std::string& text,
                                                                          const std::string& source) {
    // The last argument turns parse exceptions off; bad text then yields a discarded value, which
    // is tested below.
    Json data = Json::parse(text, nullptr, false);
    if (data.is_discarded()) {
        Log::error("Animator controller " + (source.empty() ? std::string("text") : "\"" + source + "\"") +
                   " is not valid JSON; using an empty one");
        return empty(source);
    }
    return fromJson(data);
}

}  // namespace pk
