#pragma once
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"

// One level list of the main menu (the main path's or the practice path's): a horizontally
// scrolling grid of level cells, two per row. Every showing rebuilds the cells' lock state
// from the progress store of whichever path is current, so one component serves either list.
class LevelMenu : public pk::Component {
    PK_COMPONENT(LevelMenu)
public:
    bool scrollRight = false;
    bool scrollLeft = false;
    std::vector<pk::Ref<pk::SceneObject>> Levels;  // the cells in level order, rebuilt at every build
    pk::Ref<pk::RectTransform> content;             // rows are its children; a row's children 0, 1 are cells
    pk::Ref<pk::ScrollRect> scrollRect;
    pk::Ref<pk::RectTransform> contentPanel;
    pk::Ref<pk::Text> LevelsNum;
    int starsInt = 1;    // child of a cell: the stars, shown on completed levels
    int GreyImgInt = 2;  // child of a cell: the grey lock overlay, shown on locked levels
    int triggerInt = 0;  // child of a cell: its button, pressable on unlocked levels

    void onEnable() override;
    void start() override;
    void update() override;

    // Relocks every cell, opens the unlocked ones, writes the progress text and scrolls the
    // highest unlocked level into view.
    void Build();

    void ScrollLeft();
    void ScrollRight();
    void fUp();

    // Scrolls the content so that the row `target` sits at the list's reading position.
    void SnapTo(pk::RectTransform& target);

    // World units the snapped row sits to the right of the scroll view's reference point.
    static constexpr float kSnapOffset = 850.0f;
    // Normalised position moved per frame while an arrow is held.
    static constexpr float kArrowStep = 0.001f;

    static void reflect(pk::Reflector<LevelMenu>& r);
};
