#include "scenes/LevelListRig.h"

#include "frontend/LevelMenu.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/ScreenBuilder.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "scenes/BuildList.h"
#include "scenes/ScreenFiles.h"
#include "scenes/Widgets.h"

namespace scenes {

namespace {

// Main level n loads build index n; practice level p loads kMainLevels + 1 + p.
constexpr float kRowSpacing = 300.0f;  // between rows, left to right (world units and layout alike)
constexpr float kCellOffset = 150.0f;  // the two cells sit this far above and below the row's centre

pk::SceneObject* part(pk::SceneObject& root, const std::string& path) {
    pk::SceneObject* found = root.find(path);
    if (!found) pk::Log::error("Level list \"" + root.name + "\": the screen file has no \"" + path + "\"");
    return found;
}

void placeAt(pk::SceneObject& o, pk::Vec2 at) {
    // Snapping measures rows by their world place, the layout by their box: both agree.
    o.transform().setLocalPosition(pk::Vec3(at.x, at.y, 0.0f));
    if (auto* rect = o.get<pk::RectTransform>()) rect->anchoredPosition += at;
}

// A cell as the list's build expects it: children 0 button, 1 stars, 2 grey overlay.
// It starts locked; the list opens it when shown.
pk::Button* cell(pk::SceneObject& row, int level, int buildIndex, float y, pk::Component& loader) {
    auto& o = pk::instantiate(pk::ScreenBuilder::templateOf(screenPath("LevelLists"), "Cell"), &row);
    o.name = "Level" + std::to_string(level);
    placeAt(o, pk::Vec2(0.0f, y));
    pk::SceneObject* trigger = o.find("Button");
    pk::Button* button = trigger ? trigger->get<pk::Button>() : nullptr;
    if (!button) {
        pk::Log::error("Level list: the cell of level " + std::to_string(level) + " has no button");
        return nullptr;
    }
    // By name, so the menu controller's registered operation is found when the cell is pressed.
    button->onClick.addBinding(pk::Ref<pk::Component>(&loader), "LoadLevel", buildIndex);
    if (auto* number = trigger->find("Number"))
        if (auto* t = number->get<pk::Text>()) t->setText(std::to_string(level));
    return button;
}

}  // namespace

LevelList buildLevelList(pk::SceneObject& canvas, pk::Component& loader, const LevelListInfo& info) {
    LevelList list;
    pk::BuildScope scope;  // every cell exists before the list's first showing steps run
    auto& panel = pk::instantiate(pk::ScreenBuilder::templateOf(screenPath("LevelLists"), "LevelList"), &canvas);
    panel.name = info.name;
    auto* menu = panel.get<LevelMenu>();
    if (!menu) {
        pk::Log::error("Level list \"" + info.name + "\": the screen file gave no LevelMenu; list left empty");
        list.panel = panel;
        return list;
    }

    if (auto* title = part(panel, "Title"))
        if (auto* t = title->get<pk::Text>()) localize(*t, info.titleKey).setText(info.title);
    const std::string count = "1/" + std::to_string(info.levels);
    pk::Text* progress = nullptr;
    if (auto* o = part(panel, "Progress"); o && (progress = o->get<pk::Text>())) progress->setText(count);
    if (auto* o = part(panel, "PathProgress")) {
        o->name = info.name + "Progress";
        if (auto* t = o->get<pk::Text>()) {
            t->setText(count);
            list.pathProgress = *t;
        }
    }
    list.leftArrow = part(panel, "LeftArrow");
    list.rightArrow = part(panel, "RightArrow");

    pk::SceneObject* viewObject = part(panel, "ScrollView");
    pk::ScrollRect* view = viewObject ? viewObject->get<pk::ScrollRect>() : nullptr;
    pk::RectTransform* content = menu->content.get();
    if (view && content) {
        // Room before the first row and after the last so that any row can be snapped to the
        // middle of the view, and the snap's offset is the content's own pivot.
        const float viewWidth = view->object().get<pk::RectTransform>()->sizeDelta.x;
        const float margin = (viewWidth - kRowSpacing) * 0.5f;
        const int rows = info.levels / 2;
        const float width = 2.0f * margin + kRowSpacing * static_cast<float>(rows);
        content->sizeDelta.x = width;
        content->pivot.x = LevelMenu::kSnapOffset / width;
        for (int r = 0; r < rows; ++r) {
            auto& row = pk::instantiate(pk::ScreenBuilder::templateOf(screenPath("LevelLists"), "Row"), &content->object());
            row.name = "Row" + std::to_string(r + 1);
            if (auto* box = row.get<pk::RectTransform>()) box->anchoredPosition.x = margin + kRowSpacing * 0.5f;
            placeAt(row, pk::Vec2(kRowSpacing * static_cast<float>(r), 0.0f));
            for (int c = 0; c < 2; ++c) {
                const int level = 2 * r + c + 1;
                list.buttons.emplace_back(
                    cell(row, level, info.firstBuildIndex + level - 1, c == 0 ? kCellOffset : -kCellOffset, loader));
            }
        }
    } else {
        pk::Log::error("Level list \"" + info.name + "\": no scroll view with content; no cells built");
    }

    list.panel = panel;
    list.menu = *menu;
    if (view) list.scrollView = *view;
    if (progress) list.progress = *progress;
    return list;
}

LevelLists buildLevelLists(pk::SceneObject& canvas, pk::Component& menu) {
    LevelLists lists;
    lists.main = buildLevelList(canvas, menu, {"LevelUI", "SELECT LEVEL", kMainLevels, 1, "panel.levels"});
    lists.practice = buildLevelList(canvas, menu, {"PLevels", "PRACTICE", kPracticeLevels, kMainLevels + 2, "panel.practiceLevels"});
    return lists;
}

}  // namespace scenes
