#include "scenes/LevelListRig.h"

#include "frontend/LevelMenu.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/HoldButton.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "scenes/BuildList.h"
#include "scenes/Widgets.h"

namespace scenes {

namespace {

// Main level n loads build index n; practice level p loads kMainLevels + 1 + p.
constexpr float kRowSpacing = 300.0f;  // world units between rows, left to right
constexpr float kCellOffset = 130.0f;  // the two cells sit this far above and below the row's centre

pk::RectTransform& box(pk::SceneObject& o, pk::Vec2 size) {
    auto& rect = o.add<pk::RectTransform>();
    rect.sizeDelta = size;
    return rect;
}

pk::Text& label(pk::SceneObject& parent, const std::string& name, const std::string& text) {
    auto& o = pk::create(name, &parent);
    box(o, pk::Vec2(200.0f, 60.0f));
    auto& t = o.add<pk::Text>();
    t.setText(text);
    return t;
}

// A cell as the list's build expects it: children 0 button, 1 stars, 2 grey overlay.
// It starts locked; the list opens it when shown.
pk::Button& cell(pk::SceneObject& row, int level, int buildIndex, float y, pk::Component& loader) {
    auto& o = pk::create("Level" + std::to_string(level), &row);
    o.transform().setLocalPosition(pk::Vec3(0.0f, y, 0.0f));
    box(o, pk::Vec2(240.0f, 240.0f));

    auto& trigger = pk::create("Button", &o);
    box(trigger, pk::Vec2(240.0f, 240.0f));
    picture(trigger, "LevelCell");
    auto& button = trigger.add<pk::Button>();
    button.interactable = false;
    // By name, so the menu controller's registered operation is found when the cell is pressed.
    button.onClick.addBinding(pk::Ref<pk::Component>(&loader), "LoadLevel", buildIndex);
    label(trigger, "Number", std::to_string(level));

    auto& stars = pk::create("Stars", &o);
    box(stars, pk::Vec2(200.0f, 60.0f));
    picture(stars, "Stars3");
    stars.setActive(false);

    auto& grey = pk::create("Grey", &o);
    box(grey, pk::Vec2(240.0f, 240.0f));
    picture(grey, "CellGrey").setColor(pk::Color{0.5f, 0.5f, 0.5f, 0.8f});
    auto& lock = pk::create("Lock", &grey);
    box(lock, pk::Vec2(80.0f, 100.0f));
    picture(lock, "Lock");
    return button;
}

pk::SceneObject& arrow(pk::SceneObject& panel, const std::string& name, float x, const std::string& sprite,
                       LevelMenu& menu, const std::string& pressed) {
    auto& o = pk::create(name, &panel);
    o.transform().setLocalPosition(pk::Vec3(x, 0.0f, 0.0f));
    box(o, pk::Vec2(120.0f, 160.0f));
    picture(o, sprite);
    auto& hold = o.add<pk::HoldButton>();
    hold.onPress.addBinding(pk::Ref<pk::Component>(&menu), pressed);
    hold.onRelease.addBinding(pk::Ref<pk::Component>(&menu), "fUp");
    return o;
}

}  // namespace

LevelList buildLevelList(pk::SceneObject& canvas, pk::Component& loader, const LevelListInfo& info) {
    LevelList list;
    auto& panel = pk::create(info.name, &canvas);
    box(panel, pk::Vec2(1920.0f, 1080.0f));
    // Shown by the menu's panel handlers; built inactive so the first showing builds it.
    panel.setActive(false);
    auto& menu = panel.add<LevelMenu>();

    localize(label(panel, "Title", info.title), info.titleKey);
    auto& progress = label(panel, "Progress", "1/" + std::to_string(info.levels));
    progress.transform().setLocalPosition(pk::Vec3(700.0f, 450.0f, 0.0f));
    auto& pathProgress = label(panel, info.name + "Progress", "1/" + std::to_string(info.levels));
    pathProgress.transform().setLocalPosition(pk::Vec3(-700.0f, 450.0f, 0.0f));

    list.leftArrow = arrow(panel, "LeftArrow", -880.0f, "ArrowLeft", menu, "ScrollLeft");
    list.rightArrow = arrow(panel, "RightArrow", 880.0f, "ArrowRight", menu, "ScrollRight");

    auto& viewObject = pk::create("ScrollView", &panel);
    box(viewObject, pk::Vec2(1600.0f, 700.0f));
    auto& view = viewObject.add<pk::ScrollRect>();
    view.horizontal = true;
    view.vertical = false;

    auto& contentObject = pk::create("Content", &viewObject);
    const int rows = info.levels / 2;
    auto& content = box(contentObject, pk::Vec2(kRowSpacing * static_cast<float>(rows), 600.0f));
    content.pivot = pk::Vec2(0.0f, 0.5f);
    view.content = content;

    for (int r = 0; r < rows; ++r) {
        auto& row = pk::create("Row" + std::to_string(r + 1), &contentObject);
        row.transform().setLocalPosition(pk::Vec3(kRowSpacing * static_cast<float>(r), 0.0f, 0.0f));
        box(row, pk::Vec2(kRowSpacing, 600.0f));
        for (int c = 0; c < 2; ++c) {
            const int level = 2 * r + c + 1;
            list.buttons.emplace_back(
                &cell(row, level, info.firstBuildIndex + level - 1, c == 0 ? kCellOffset : -kCellOffset, loader));
        }
    }

    menu.content = content;
    menu.scrollRect = view;
    menu.contentPanel = content;
    menu.LevelsNum = progress;
    menu.starsInt = 1;
    menu.GreyImgInt = 2;
    menu.triggerInt = 0;

    list.panel = panel;
    list.menu = menu;
    list.scrollView = view;
    list.progress = progress;
    list.pathProgress = pathProgress;
    return list;
}

LevelLists buildLevelLists(pk::SceneObject& canvas, pk::Component& menu) {
    LevelLists lists;
    lists.main = buildLevelList(canvas, menu, {"LevelUI", "SELECT LEVEL", kMainLevels, 1, "panel.levels"});
    lists.practice = buildLevelList(canvas, menu, {"PLevels", "PRACTICE", kPracticeLevels, kMainLevels + 2, "panel.practiceLevels"});
    return lists;
}

}  // namespace scenes
