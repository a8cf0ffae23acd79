/*
 * Lets a script inspect and change the running game: object poses, component fields, the time
 * scale, the app state, sound, vibration, tilt and driving aids. installQaOps registers one
 * handler per op name with the Driver; a handler gets the command as JSON and either returns the
 * answer or throws to refuse it. Apart from the position kept for "sounds", the handlers hold no
 * state of their own: they read and write the scene objects and the engine's and game's shared
 * services directly. Handlers that change something mostly read the value back for the answer.
 */
#include "app/QaDriverOps.h"

#include <cmath>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>

#include "core/AudioManager.h"
#include "core/PlayerAids.h"
#include "platform/audio/AudioLog.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Math.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Time.h"
#include "platform/engine/Vibration.h"
#include "platform/input/Tilt.h"
#include "services/AppOpenAdManager.h"

namespace app {

namespace {

using Json = nlohmann::json;

// Puts the op's name in front of the reason, as in "pose: ...". Being noreturn, it lets callers
// use a pointer or optional right after the check that refuses a missing one.
[[noreturn]] void refuse(const Json& c, const std::string& why) {
    throw std::runtime_error(c.at("op").get<std::string>() + ": " + why);
}

// The pointer refers into `c` and must not outlive it. Null means the key is absent; a key holding
// a JSON null still gives a pointer, so callers check the type as well.
const Json* member(const Json& c, const char* name) {
    auto it = c.find(name);
    return it == c.end() ? nullptr : &*it;
}

// A JSON array of `n` finite numbers.
std::vector<float> numbers(const Json& c, const char* name, std::size_t n) {
    // at() throws when the key is missing, so optional keys are tested with member() first.
    const Json& v = c.at(name);
    std::vector<float> out;
    // An unfit element is skipped instead of refused on the spot; the count then falls short and
    // the check below refuses the whole array. [1,"a",3] yields 2 of 3 numbers.
    if (v.is_array() && v.size() == n)
        for (const Json& x : v)
            if (x.is_number() && std::isfinite(x.get<double>())) out.push_back(x.get<float>());
    if (out.size() != n) refuse(c, std::string("\"") + name + "\" must be " + std::to_string(n) + " numbers, not " + v.dump());
    return out;
}

// The physics pose the rules see, and the pose drawn this frame (blended between steps).
Json poseOf(const pk::SceneObject& object) {
    const pk::Transform& t = object.transform();
    const pk::Vec3 p = t.position(), dp = t.drawnPosition();
    const pk::Quat q = t.rotation(), dq = t.drawnRotation();
    return {{"position", {p.x, p.y, p.z}},
            {"rotation", {q.x, q.y, q.z, q.w}},
            {"drawn_position", {dp.x, dp.y, dp.z}},
            {"drawn_rotation", {dq.x, dq.y, dq.z, dq.w}}};
}

Json pose(Driver& d, const Json& c) {
    pk::SceneObject& object = d.objectAt(c);
    if (member(c, "position")) {
        const auto p = numbers(c, "position", 3);
        object.transform().setPosition(pk::Vec3(p[0], p[1], p[2]));
    }
    if (member(c, "rotation")) {
        const auto r = numbers(c, "rotation", 4);
        // The command lists x, y, z, w while the quaternion's constructor takes w first, hence
        // r[3] in front: [0,0,0,1] is no rotation.
        const pk::Quat q(r[3], r[0], r[1], r[2]);
        // Normalizing divides by the length, so a quaternion of nearly zero length has to be
        // refused first. Other lengths are accepted and scaled to 1: [0,0,0,2] becomes [0,0,0,1].
        if (glm::length(q) < 1e-6f) refuse(c, "\"rotation\" must not be all zeros");
        object.transform().setRotation(glm::normalize(q));
    }
    return poseOf(object);
}

Json set(Driver& d, const Json& c) {
    pk::Component& component = d.targetComponent(c);
    const Json* field = member(c, "field");
    if (!field || !field->is_string()) refuse(c, "needs a \"field\" name");
    const Json* value = member(c, "value");
    // Null, arrays and objects are turned away here, before the registry sees the value.
    if (!value || !(value->is_boolean() || value->is_number() || value->is_string()))
        refuse(c, "needs a \"value\" that is a bool, number or string");
    const std::string name = field->get<std::string>();
    pk::Registry::setField(component, name, *value);
    // The answer is read from the component again, so it shows what the field holds after the
    // write and not merely what was asked for.
    return {{"value", pk::Registry::field(component, name)}};
}

Json timescale(const Json& c) {
    if (const Json* s = member(c, "set")) {
        // The type test must come first, because get<double>() throws its own error on a value
        // that is not a number. Zero is allowed.
        if (!s->is_number() || !std::isfinite(s->get<double>()) || s->get<double>() < 0.0)
            refuse(c, "\"set\" must be a number of at least 0, not " + s->dump());
        pk::Time::setTimeScale(s->get<double>());
    }
    return {{"value", pk::Time::timeScale()}};
}

Json appState(const Json& c) {
    const Json* state = member(c, "state");
    // A missing or non-string state becomes an empty string, which matches none of the four words
    // and so ends in the same refusal as a misspelt one.
    const std::string s = state && state->is_string() ? state->get<std::string>() : std::string();
    if (s == "background" || s == "foreground")
        pk::Application::notifyPause(s == "background");
    else if (s == "covered" || s == "uncovered")
        pk::Application::setCovered(s == "covered");
    else
        refuse(c, "\"state\" must be \"background\", \"foreground\", \"covered\" or \"uncovered\"");
    return {{"paused", pk::Application::paused()}, {"covered", pk::Application::covered()}};
}

// `index` is the source's place in its object's list, the same number the "audio" op accepts as
// "source". A source without a clip or without a mixer answers null for that key.
Json describe(const pk::AudioSource& s, std::size_t index) {
    Json history = Json::array();
    for (const auto& h : s.history()) history.push_back({{"action", h.action}, {"clip", h.clip}});
    return {{"index", index},
            {"clip", s.clip ? Json(s.clip->name) : Json()},
            {"playing", s.isPlaying()},
            {"clip_playing", s.isClipPlaying()},
            {"one_shots", s.oneShotsPlaying()},
            {"time", s.time()},
            {"volume", s.volume()},
            {"pitch", s.pitch()},
            {"mute", s.mute},
            {"loop", s.loop},
            {"enabled", s.enabled()},
            {"mixer", s.output ? Json(s.output->name()) : Json()},
            {"history", std::move(history)}};
}

Json audio(Driver& d, const Json& c) {
    pk::SceneObject& object = d.objectAt(c);
    const std::vector<pk::AudioSource*> sources = object.getAll<pk::AudioSource>();
    const Json* which = member(c, "source");
    // With no "source" given, an object that has no audio sources answers an empty list; asking
    // for a particular one there is refused.
    if (!which) {
        Json all = Json::array();
        for (std::size_t i = 0; i < sources.size(); ++i) all.push_back(describe(*sources[i], i));
        return {{"sources", std::move(all)}};
    }
    if (which->is_number_integer()) {
        // Read as signed so that -1 is caught by the test below; cast straight to size_t it would
        // wrap to a huge index.
        const long long i = which->get<long long>();
        if (i < 0 || static_cast<std::size_t>(i) >= sources.size())
            refuse(c, "\"source\" " + std::to_string(i) + " but " + object.path() + " has " + std::to_string(sources.size()) +
                          " audio sources");
        return {{"source", describe(*sources[static_cast<std::size_t>(i)], static_cast<std::size_t>(i))}};
    }
    if (!which->is_string()) refuse(c, "\"source\" must be an index or a clip name, not " + which->dump());
    // Every match is collected, not just the first, because two sources on one object can hold the
    // same clip. The script then has to choose by index instead of silently getting one of them.
    std::vector<std::size_t> named;
    for (std::size_t i = 0; i < sources.size(); ++i)
        if (sources[i]->clipName() == which->get<std::string>()) named.push_back(i);
    if (named.empty()) refuse(c, "no audio source on " + object.path() + " holds the clip " + which->dump());
    if (named.size() > 1) refuse(c, std::to_string(named.size()) + " audio sources on " + object.path() + " hold the clip " +
                                        which->dump() + "; give an index");
    return {{"source", describe(*sources[named.front()], named.front())}};
}

Json mixers(const Json&) {
    std::set<const pk::AudioMixer*> seen;
    Json out = Json::object();
    auto add = [&](const std::shared_ptr<pk::AudioMixer>& m) {
        // insert() reports false for a mixer already seen, so one shared by many sources is
        // written once. Sources without an output pass null and are skipped.
        if (!m || !seen.insert(m.get()).second) return;
        Json levels = Json::object();
        // -inf dB has no JSON number; it reads as null.
        for (const auto& [name, db] : m->values()) levels[name] = std::isfinite(db) ? Json(db) : Json();
        out[m->name()] = std::move(levels);
    };
    // The manager's own mixer is added by itself, so it is listed even when no source plays
    // through it.
    if (AudioManager::Instance) add(AudioManager::Instance->Kestrel_Audio);
    for (pk::AudioSource* s : pk::Engine::current().all<pk::AudioSource>(true)) add(s->output);
    return {{"mixers", std::move(out)}};
}

// The app-open manager lives outside every scene; reading it does not make one.
AppOpenAdManager& appOpenManager() {
    if (!AppOpenAdManager::instance) throw std::runtime_error("get: there is no app-open manager yet");
    return *AppOpenAdManager::instance;
}

// The fields go through appOpenManager(), which refuses while no manager exists; the methods call
// Instance() instead. LoadAd and ShowAdIfAvailable answer null, having no result to report.
Driver::Service appOpenService() {
    Driver::Service s;
    s.fields["isShowingAd"] = [] { return Json(appOpenManager().isShowingAd); };
    s.fields["loadRequests"] = [] { return Json(appOpenManager().loadRequests); };
    s.fields["IsAdAvailable"] = [] { return Json(appOpenManager().IsAdAvailable()); };
    s.methods["IsAdAvailable"] = [](const Json&) { return Json(AppOpenAdManager::Instance().IsAdAvailable()); };
    s.methods["LoadAd"] = [](const Json&) {
        AppOpenAdManager::Instance().LoadAd();
        return Json();
    };
    s.methods["ShowAdIfAvailable"] = [](const Json&) {
        AppOpenAdManager::Instance().ShowAdIfAvailable();
        return Json();
    };
    return s;
}

}  // namespace

// Handlers that look up objects capture the driver by reference, so it must stay alive and in
// place as long as they can be called. The others need only the command and are passed as plain
// functions or captureless lambdas.
void installQaOps(Driver& driver) {
    driver.setHandler("pose", [&driver](const Json& c) { return pose(driver, c); });
    driver.setHandler("set", [&driver](const Json& c) { return set(driver, c); });
    driver.setHandler("timescale", timescale);
    driver.setHandler("app", appState);
    driver.setHandler("audio", [&driver](const Json& c) { return audio(driver, c); });
    driver.setHandler("mixer", mixers);
    // Held by shared_ptr so that copies of the handler share one reading position. Each
    // installation starts its own at 0.
    auto cursor = std::make_shared<std::uint64_t>(0);  // from the first sound, as the log reads
    driver.setHandler("sounds", [cursor](const Json&) {
        // Entries with other actions are read here too but left out of the answer; `lost` is
        // passed on as the log reports it.
        const pk::AudioLog::Read read = pk::AudioLog::since(*cursor);
        Json started = Json::array();
        for (const auto& e : read.entries)
            if (e.action == "play" || e.action == "oneshot")
                started.push_back({{"source", e.source}, {"action", e.action}, {"clip", e.clip}});
        return Json{{"started", std::move(started)}, {"lost", read.lost}};
    });
    driver.setHandler("vibrations", [](const Json&) {
        Json pulses = Json::array();
        for (const auto& p : pk::Vibration::take()) pulses.push_back({{"ms", p.ms}, {"strength", p.strength}});
        return Json{{"pulses", std::move(pulses)}};
    });
    // A reading of the device's motion sensor, as the platform would feed it.
    driver.setHandler("tilt", [](const Json& c) {
        // contains() must come before c[k], since indexing a const JSON object with an absent key
        // is undefined. A missing or non-numeric pitch_deg counts as 0, while roll_deg is required
        // by the next check.
        const auto number = [&c](const char* k) { return c.contains(k) && c[k].is_number() ? c[k].get<float>() : 0.0f; };
        if (!c.contains("roll_deg") || !c["roll_deg"].is_number()) throw std::runtime_error("tilt needs a number roll_deg");
        pk::Tilt::set(number("roll_deg"), number("pitch_deg"));
        const auto r = pk::Tilt::latest();
        return Json{{"roll_deg", r ? r->rollDeg : 0.0f}, {"pitch_deg", r ? r->pitchDeg : 0.0f}};
    });
    // The same pulses under the names the controls' tests use: strength and length.
    driver.setHandler("haptics", [](const Json&) {
        Json asked = Json::array();
        for (const auto& p : pk::Vibration::take()) asked.push_back({{"strength", p.strength}, {"length_ms", p.ms}});
        return Json{{"vibrations", std::move(asked)}};
    });
    // A driving aid or the look switched as the settings dialog's toggle does, wherever the game is.
    driver.setHandler("aid", [](const Json& c) {
        const Json* name = member(c, "aid");
        // A missing name and one that is not a string both become nullopt, so the single check
        // below refuses them along with unknown keys.
        const auto aid = name && name->is_string() ? PlayerAids::fromKey(name->get<std::string>()) : std::nullopt;
        if (!aid) refuse(c, "\"aid\" must name an aid's stored key, not " + (name ? name->dump() : std::string("nothing")));
        // Without "on" the op only reads the aid's state.
        if (const Json* on = member(c, "on")) {
            if (!on->is_boolean()) refuse(c, "\"on\" must be true or false, not " + on->dump());
            PlayerAids::set(*aid, on->get<bool>());
        }
        return Json{{"value", PlayerAids::isOn(*aid)}};
    });
    driver.addService("AppOpenAdManager", appOpenService());
}

}  // namespace app
