/*
 * Steps the camera view on request and keeps a caption in line with it. The caption is polled in
 * update rather than set by Next, so it also follows a view changed elsewhere.
 */
#include "controls/ViewSwitch.h"

#include <cctype>
#include <string>

#include "platform/localization/LocalizedText.h"
#include "platform/ui/Text.h"
#include "world/CameraView.h"

void ViewSwitch::Next() {
    if (CameraView* view = CameraView::Instance.get()) view->NextView();
}

void ViewSwitch::update() {
    const CameraView* view = CameraView::Instance.get();
    pk::SceneObject* label = caption.get();
    auto* text = label ? label->get<pk::loc::LocalizedText>() : nullptr;
    if (!view || !text) return;
    const std::string key = std::string("view.") + CameraView::nameOf(view->view());
    // The label's key records what is shown, so the text is rewritten only when the view changes.
    if (text->key == key) return;
    // The view's own name until the text tables are ready (a level opened directly).
    if (auto* shown = label->get<pk::Text>()) {
        std::string name = CameraView::nameOf(view->view());
        for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        shown->setText(name);
    }
    text->setKey(key);
}

void ViewSwitch::reflect(pk::Reflector<ViewSwitch>& r) {
    r.field("caption", &ViewSwitch::caption).method("Next", &ViewSwitch::Next);
}
