/*
 * Drives a hint's Animator flag: a forward press sets it, and the first brake press clears it and
 * ends the component. Presses come from keys polled each frame or from buttons bound through
 * listenTo.
 */
#include "world/FirstLevelDemo.h"

#include "platform/engine/Input.h"
#include "platform/engine/Log.h"

void FirstLevelDemo::start() {
    anim = object().get<pk::Animator>();
    if (!anim) pk::Log::error("FirstLevelDemo on \"" + object().path() + "\" has no Animator");
}

// A player at a keyboard presses the pedals with its keys: the hint follows them too.
void FirstLevelDemo::update() {
    if (pk::Input::keyDown("up") || pk::Input::keyDown("w")) FwdBtn();
    if (pk::Input::keyDown("down") || pk::Input::keyDown("s")) BreakBtn();
}

void FirstLevelDemo::listenTo(pk::Button& button, const char* method) {
    bindings_.emplace_back(pk::Ref<pk::Button>(&button), button.onClick.addBinding(pk::Ref<pk::Component>(this), method));
}

void FirstLevelDemo::onDestroy() {
    // A button may be gone before this component, so its reference is checked first.
    for (auto& [button, id] : bindings_)
        if (button) button->onClick.remove(id);
    bindings_.clear();
}

void FirstLevelDemo::FwdBtn() {
    if (removed_) return;
    if (anim) anim->setBool("FwdBtn", true);
}

void FirstLevelDemo::BreakBtn() {
    if (removed_) return;
    if (anim) anim->setBool("FwdBtn", false);
    // Turns away presses that still arrive after this one.
    removed_ = true;
    pk::destroy(*this);
}

void FirstLevelDemo::reflect(pk::Reflector<FirstLevelDemo>& r) {
    r.method("FwdBtn", &FirstLevelDemo::FwdBtn).method("BreakBtn", &FirstLevelDemo::BreakBtn);
}
