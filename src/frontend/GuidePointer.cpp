/*
 * Each lateUpdate asks wanted() for the control that the guide's animator state calls for, moves
 * the hand under it when it differs from the last one, and then bobs the hand. Steps come from
 * reflected data or addTarget(), and belongsTo() ties the guide to another component's life.
 * Blockers and targets share one cache of path lookups.
 */
#include "frontend/GuidePointer.h"

#include <cmath>
#include <numbers>

#include "platform/engine/Log.h"
#include "platform/ui/RectTransform.h"

void readField(GuideStep& step, const pk::Json& value, const pk::FieldSource& source) {
    if (!value.is_object()) pk::detail::badValue(value, "a step: {\"state\": ..., \"targets\": [...]}");
    const auto state = value.find("state");
    if (state == value.end() || !state->is_string()) throw pk::RegistryError("a guide step needs \"state\" as a string");
    step.state = state->get<std::string>();
    // Cleared first, so a step read over an older one keeps none of its targets when the new value
    // has no list.
    step.targets.clear();
    if (const auto targets = value.find("targets"); targets != value.end())
        pk::detail::readValue(step.targets, *targets, source);
}

void GuidePointer::belongsTo(pk::Component& owner) {
    owner_ = &owner;
    // Needed beside owner_, because a null reference alone cannot tell a removed owner from one
    // that was never set.
    owned_ = true;
}

void GuidePointer::addTarget(const std::string& state, const std::string& path) {
    for (GuideStep& step : steps)
        if (step.state == state) {
            step.targets.push_back(path);
            return;
        }
    steps.push_back(GuideStep{state, {path}});
}

pk::SceneObject* GuidePointer::resolve(const std::string& path) {
    // A new path gets an empty entry here. A path not found, or whose object is gone, is searched
    // for again at each call.
    pk::Ref<pk::SceneObject>& found = found_[path];
    if (!found) found = pk::Engine::current().findPath(path);
    return found.get();
}

pk::SceneObject* GuidePointer::wanted() {
    if (owned_ && !owner_) return nullptr;
    const pk::Animator* guide = object().get<pk::Animator>();
    if (!guide || !guide->enabled()) return nullptr;
    for (const std::string& path : blockers)
        if (pk::SceneObject* o = resolve(path); o && o->activeInHierarchy()) return nullptr;
    const std::string state = guide->currentStateName(0);
    for (const GuideStep& step : steps) {
        // The first step for the state decides: when none of its targets is shown, a later step
        // with the same state is not tried.
        if (step.state != state) continue;
        for (const std::string& path : step.targets)
            if (pk::SceneObject* o = resolve(path); o && o->activeInHierarchy()) return o;
        return nullptr;
    }
    return nullptr;
}

void GuidePointer::pointAt(pk::SceneObject* target) {
    at_ = target;
    pk::SceneObject* h = hand.get();
    if (!h) return;
    // Under the control, so the layout puts it above the control wherever that is drawn.
    h->setParent(target ? target : &object(), false);
    h->setActive(target != nullptr);
    if (auto* place = h->get<pk::RectTransform>(); place && target) {
        // Anchored to the middle of the control's top edge: the hand's bottom rests 12 units above
        // it or, with inside set, its top 12 units below it.
        place->anchorMin = place->anchorMax = pk::Vec2(0.5f, 1.0f);
        place->pivot = pk::Vec2(0.5f, inside ? 1.0f : 0.0f);
        place->anchoredPosition = pk::Vec2(0.0f, inside ? -kLift : kLift);
        place->markChanged();
    }
}

void GuidePointer::bob() {
    auto* place = hand ? hand->get<pk::RectTransform>() : nullptr;
    const pk::Animator* guide = object().get<pk::Animator>();
    if (!place || !guide) return;
    // One bob per second of the step's looping clip.
    const double phase = guide->stateTime(0);
    // The sine's absolute value repeats at each whole phase: the offset is 12 at phase 0, 12 + 14
    // = 26 at 0.5 and 12 again at 1.
    const float bob = kBob * static_cast<float>(std::abs(std::sin(phase * std::numbers::pi)));
    place->anchoredPosition.y = inside ? -kLift - bob : kLift + bob;
    place->markChanged();
}

void GuidePointer::lateUpdate() {
    if (!hand) return;
    pk::SceneObject* target = wanted();
    // The second test hides a hand that is showing although at_ is already null, as at the start
    // or after its control was destroyed.
    if (target != at_.get() || (!target && hand->activeSelf())) pointAt(target);
    if (target) bob();
}

std::string GuidePointer::pointingAt() const {
    return at_ && hand && hand->activeInHierarchy() ? at_->path() : std::string();
}

void GuidePointer::reflect(pk::Reflector<GuidePointer>& r) {
    r.field("hand", &GuidePointer::hand)
        .field("steps", &GuidePointer::steps)
        .field("blockers", &GuidePointer::blockers)
        .field("inside", &GuidePointer::inside)
        .method("pointingAt", &GuidePointer::pointingAt);
}
