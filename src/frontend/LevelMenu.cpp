/*
 * Fills the level grid from the player's progress: the cells are found by child position and
 * locked, then the unlocked ones are opened, and the newest one is marked and scrolled to. Build()
 * can be repeated, because it empties Levels and locks the cells again before opening any.
 * DataManager's practice flag chooses between the two lists of levels. The arrow handlers only set
 * flags, which update() turns into scrolling until fUp() clears them.
 */
#include "frontend/LevelMenu.h"

#include <algorithm>
#include <string>

#include "core/DataManager.h"
#include "level/ParkBest.h"
#include "platform/engine/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Layout.h"

namespace {

std::string where(const pk::Component& c) { return "LevelMenu on \"" + c.object().path() + "\""; }

// Null for an index outside the children, so callers can skip a part that a cell does not have.
pk::SceneObject* childAt(const pk::SceneObject& parent, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= parent.childCount()) return nullptr;
    return &parent.child(static_cast<std::size_t>(index));
}

}  // namespace

void LevelMenu::onEnable() { Build(); }
// Building again here can pick up a progress store that did not exist yet at onEnable.
void LevelMenu::start() { Build(); }

void LevelMenu::Build() {
    if (!DataManager::Instance) {
        // The menu makes the progress store when it is created; a list shown before that has
        // nothing to show and is rebuilt at its next showing.
        pk::Log::info(where(*this) + ": no progress store; list left as it was");
        return;
    }
    const DataManager& data = *DataManager::Instance;
    int n = data.practice ? data.practiceLevelCount() : data.Maximumlevels;
    const int u = data.practice ? data.practiceLevels : data.hieghestUnlockedLevel;

    if (LevelsNum)
        LevelsNum->setText(std::to_string(u) + "/" + std::to_string(n));
    else
        pk::Log::error(where(*this) + ": no progress text (LevelsNum) to write");

    // practiceLevelCount() can go below zero: a TotalpracticeLevels of 12 beside a Maximumlevels
    // of 30 gives 12 - 30 - 1 = -19. Cast to size_t below, that would become a huge size.
    if (n < 0) {
        pk::Log::error(where(*this) + ": level count " + std::to_string(n) + " is negative; list left empty");
        n = 0;
    }
    // Sized before it is filled. A level whose cell is not found keeps a null entry, so the loops
    // below test each one.
    Levels.assign(static_cast<std::size_t>(n), pk::Ref<pk::SceneObject>());
    if (n % 2 != 0)
        pk::Log::error(where(*this) + ": level count " + std::to_string(n) + " is odd; level " + std::to_string(n) +
                       " has no cell in a grid of two per row");

    // Every cell shows as locked first.
    if (n > 1) {
        pk::SceneObject* grid = content ? &content->object() : nullptr;
        if (!grid) pk::Log::error(where(*this) + ": no grid (content); no cell can be shown");
        // Two levels per row: with n = 7, rows 0 to 2 hold levels 1 to 6 and Levels[6] stays null.
        for (int r = 0; grid && r < n / 2; ++r) {
            for (int c = 0; c < 2; ++c) {
                pk::SceneObject* row = childAt(*grid, r);
                pk::SceneObject* cell = row ? childAt(*row, c) : nullptr;
                if (!cell) {
                    pk::Log::error(where(*this) + ": the grid has no cell for level " + std::to_string(2 * r + c + 1));
                    continue;
                }
                Levels[static_cast<std::size_t>(2 * r + c)] = cell;
                // The parts are known by their position in the cell, so reordering a cell's
                // children means changing these three indices too.
                if (auto* stars = childAt(*cell, starsInt)) stars->setActive(false);
                if (auto* grey = childAt(*cell, GreyImgInt)) grey->setActive(true);
                // The grey image alone does not stop a tap; the button has to be switched off as
                // well.
                if (auto* trigger = childAt(*cell, triggerInt))
                    if (auto* button = trigger->get<pk::Button>()) button->interactable = false;
            }
        }
    }

    // With no levels, the clamp below would get its bounds reversed (1 and 0), and Levels would
    // have no element at open - 1.
    if (n == 0) return;
    // The store keeps the count within 1..n; anything else is opened as far as the list goes.
    int open = u;
    if (u < 1 || u > n) {
        // With n = 30, a stored 35 opens 30 levels and a stored 0 opens level 1, so open - 1 is a
        // valid index from here on.
        open = std::clamp(u, 1, n);
        pk::Log::error(where(*this) + ": unlocked count " + std::to_string(u) + " is outside 1.." +
                       std::to_string(n) + "; showing " + std::to_string(open) + " open");
    }

    // The highest unlocked level is open but not yet completed, so it has no stars.
    for (int i = 0; i < open; ++i) {
        pk::SceneObject* cell = Levels[static_cast<std::size_t>(i)].get();
        if (!cell) continue;
        // With 5 open, levels 1 to 4 get stars and level 5 only loses its lock.
        if (i < open - 1)
            if (auto* stars = childAt(*cell, starsInt)) stars->setActive(true);
        if (auto* grey = childAt(*cell, GreyImgInt)) grey->setActive(false);
        if (auto* trigger = childAt(*cell, triggerInt))
            if (auto* button = trigger->get<pk::Button>()) button->interactable = true;
    }

    // A level's best park, as a badge of its own beside the stars of the path.
    for (int i = 0; i < n; ++i) {
        pk::SceneObject* cell = Levels[static_cast<std::size_t>(i)].get();
        pk::SceneObject* badge = cell ? cell->find("ParkBadge") : nullptr;
        if (!badge) continue;
        // One build index lies between the main and the practice levels. With 30 main levels, the
        // first practice cell (i = 0) is index 32, for which practiceLevelNumber() gives 32 - 30 -
        // 1 = 1.
        const int buildIndex = data.practice ? data.Maximumlevels + 1 + (i + 1) : i + 1;
        // A locked level is not looked up, so its badge stays hidden even if a best is stored for
        // it.
        const std::optional<ParkBest> best = i < open ? ParkBest::of(buildIndex) : std::nullopt;
        badge->setActive(best.has_value());
        if (best)
            if (pk::SceneObject* score = badge->find("Score"))
                if (auto* t = score->get<pk::Text>()) t->setText(std::to_string(best->score));
    }

    // Null when that level has no cell; the loop below then switches off the markers it finds, and
    // nothing is scrolled.
    pk::SceneObject* highest = Levels[static_cast<std::size_t>(open - 1)].get();
    // The level to play next is marked, where the cell has a marker.
    for (const auto& cell : Levels)
        if (cell)
            if (pk::SceneObject* marker = cell->find("Current")) marker->setActive(cell.get() == highest);
    pk::RectTransform* row = highest && highest->parent() ? highest->parent()->get<pk::RectTransform>() : nullptr;
    if (row)
        SnapTo(*row);
    else
        pk::Log::error(where(*this) + ": level " + std::to_string(open) + " has no row to scroll to");
}

void LevelMenu::ScrollLeft() { scrollLeft = true; }
void LevelMenu::ScrollRight() { scrollRight = true; }

void LevelMenu::fUp() {
    scrollRight = false;
    scrollLeft = false;
}

void LevelMenu::SnapTo(pk::RectTransform& target) {
    // Brings the layout up to date first, as the positions read below could otherwise date from
    // before Build() changed the cells.
    pk::Layout::forceUpdateCanvases();
    if (!scrollRect || !contentPanel) {
        pk::Log::error(where(*this) + ": cannot snap without its scroll view and content panel");
        return;
    }
    const pk::Transform& view = scrollRect->transform();
    const pk::Vec3 panel = contentPanel->transform().position();
    // Both points are taken into the scroll view's space, and their difference becomes the panel's
    // place. With a.x at 0 and b.x at 300 the panel goes to -300, which brings the row back by
    // that distance. The second point borrows the panel's y, so in an unrotated view only x
    // differs.
    const pk::Vec3 a = view.inverseTransformPoint(panel);
    const pk::Vec3 b = view.inverseTransformPoint(pk::Vec3(target.transform().position().x - kSnapOffset, panel.y, 0.0f));
    contentPanel->anchoredPosition = pk::Vec2(a.x - b.x, a.y - b.y);
}

void LevelMenu::update() {
    if (!scrollLeft && !scrollRight) return;  // no search of the list while no arrow is held
    auto* view = object().getInChildren<pk::ScrollRect>();
    if (!view) return;
    // Per frame, not per second: how far a held arrow goes depends on the frame rate.
    if (scrollLeft && view->horizontalNormalizedPosition() <= 0.99f)
        view->setHorizontalNormalizedPosition(view->horizontalNormalizedPosition() + kArrowStep);
    // Left raises the position and right lowers it, so with both flags set the two steps cancel
    // out between the limits. The limit is tested before the step, so the last step may end beyond
    // it.
    if (scrollRight && view->horizontalNormalizedPosition() >= 0.01f)
        view->setHorizontalNormalizedPosition(view->horizontalNormalizedPosition() - kArrowStep);
}

void LevelMenu::reflect(pk::Reflector<LevelMenu>& r) {
    r.method("Build", &LevelMenu::Build)
        .method("ScrollLeft", &LevelMenu::ScrollLeft)
        .method("ScrollRight", &LevelMenu::ScrollRight)
        .method("fUp", &LevelMenu::fUp)
        .field("scrollRight", &LevelMenu::scrollRight)
        .field("scrollLeft", &LevelMenu::scrollLeft)
        .field("Levels", &LevelMenu::Levels)
        .field("content", &LevelMenu::content)
        .field("scrollRect", &LevelMenu::scrollRect)
        .field("contentPanel", &LevelMenu::contentPanel)
        .field("LevelsNum", &LevelMenu::LevelsNum)
        .field("starsInt", &LevelMenu::starsInt)
        .field("GreyImgInt", &LevelMenu::GreyImgInt)
        .field("triggerInt", &LevelMenu::triggerInt);
}
