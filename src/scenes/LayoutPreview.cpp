/*
 * Cuts a copy of the Controls screen file down to the parts that draw, then builds that copy under
 * the preview object. The cutting is done on the JSON, before the build, so the behaviours left
 * out are never created rather than switched off afterwards. Grips come last, because they hang on
 * the built objects that ControlLayout gives as the parts of each control.
 */
#include "scenes/LayoutPreview.h"

#include <set>
#include <string>

#include "controls/ControlLayout.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ScreenBuilder.h"
#include "platform/engine/ScreenFile.h"
#include "platform/ui/HoldButton.h"
#include "platform/ui/RectTransform.h"
#include "scenes/ScreenFiles.h"

namespace scenes {

namespace {
// What draws a control; its behaviours (the pedals' bindings, the gear's control, the header's
// counters) stay in the level.
void strip(pk::Json& object) {
    // A component type missing from this set is dropped, so a new kind of drawn component must be
    // added here to show in the preview.
    static const std::set<std::string> kDrawn = {"RectTransform", "Image", "Text", "LocalizedText", "Slider", "Scrollbar"};
    pk::Json kept = pk::Json::array();
    for (pk::Json& c : object["components"]) {
        const std::string type = c.value("type", "");
        if (kDrawn.count(type)) {
            // The slider or scrollbar stays, but its change binding goes, so moving it calls
            // nothing in a level.
            c.erase("onValueChanged");
            kept.push_back(c);
        } else if (type == "HoldButton" || type == "Button") {
            // Drawn as the button it is, in its role.
            pk::Json held{{"type", "HoldButton"}};
            // Only the role is carried over; the button's own bindings are left behind.
            if (c.contains("role")) held["role"] = c["role"];
            kept.push_back(held);
        }
    }
    object["components"] = kept;
    if (object.contains("children"))
        for (pk::Json& child : object["children"]) strip(child);
}

void addGrip(pk::SceneObject& part) {
    auto& grip = pk::create("Grip", &part);
    auto& r = grip.add<pk::RectTransform>();
    // Anchored to both corners with no size of its own, the grip stretches with its parent.
    r.anchorMin = pk::Vec2(0.0f), r.anchorMax = pk::Vec2(1.0f), r.sizeDelta = pk::Vec2(0.0f);
    r.opacity = 0.0f;  // touched, never seen
    r.minMm = -1.0f;   // it covers its control as the control grows
    grip.add<pk::HoldButton>();
}
}  // namespace

void buildLayoutPreview(pk::SceneObject& preview) {
    const auto file = pk::ScreenFile::load(screenPath("Controls"));
    if (!file->ok()) {
        pk::Log::error("Control layout editor: " + file->error());
        return;
    }
    pk::Json objects = pk::Json::array();
    for (const char* name : {"KestrelCanvas", "KestrelCanvasRHS", "CanvasHeader"})
        if (const pk::Json* top = file->top(name)) {
            // strip edits in place, and the loaded file is read-only here.
            pk::Json copy = *top;
            strip(copy);
            objects.push_back(copy);
        }
    // Written out and parsed again to get a ScreenFile the builder accepts; the added source text
    // tells its messages from those about the real file.
    const auto stripped = pk::ScreenFile::parse(pk::Json{{"objects", objects}}.dump(), file->source() + " (layout preview)");
    pk::BuildScope scope;
    const pk::ScreenBuild built = pk::ScreenBuilder::build(*stripped, &preview);
    if (pk::SceneObject* header = built.top("CanvasHeader")) header->setActive(false);
    for (const char* name : {"KestrelCanvas", "KestrelCanvasRHS"}) {
        pk::SceneObject* canvas = built.top(name);
        if (!canvas) continue;
        for (int i = 0; i < ControlLayout::kControls; ++i)
            for (pk::SceneObject* part : ControlLayout::partsOf(*canvas, static_cast<ControlLayout::Control>(i))) addGrip(*part);
    }
}

}  // namespace scenes
