#pragma once
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Registry.h"
#include "platform/ui/WidgetEvent.h"

namespace pk {
class SceneObject;
class Button;
class ScrollRect;
class Text;
}  // namespace pk
class LevelMenu;

// The main menu's two level lists. The menu builder calls these inside the "MainMenu" scene
// build, under the menu's canvas, passing the menu controller that the cells' buttons call.
namespace scenes {

// One list to build.
struct LevelListInfo {
    std::string name;         // the panel object's name
    std::string title;        // caption of the panel
    int levels = 30;          // cells, two per row
    int firstBuildIndex = 1;  // build index that the first cell's button loads
    std::string titleKey;     // the caption's entry in the string tables (none: as built)
};

// What one list is made of. The panel is built inactive: the menu's panel handlers show it.
//   <name> (LevelMenu)
//     Title, Progress ("u/n": the list's LevelsNum), <name>Progress (for the menu controller),
//     LeftArrow, RightArrow (HoldButton: press -> ScrollLeft / ScrollRight, release -> fUp),
//     ScrollView (ScrollRect, horizontal only)
//       Content (the grid)
//         Row1 .. Row<levels/2>, each with two cells "Level<k>":
//           0 "Button" (Button -> menu.LoadLevel(build index); child "Number", the level number)
//           1 "Stars"  (shown on completed levels)
//           2 "Grey"   (the lock overlay, child "Lock")
struct LevelList {
    pk::Ref<pk::SceneObject> panel;
    pk::Ref<LevelMenu> menu;
    pk::Ref<pk::ScrollRect> scrollView;
    pk::Ref<pk::SceneObject> leftArrow;
    pk::Ref<pk::SceneObject> rightArrow;
    pk::Ref<pk::Text> progress;                 // the list's own "u/n" text (LevelMenu.LevelsNum)
    pk::Ref<pk::Text> pathProgress;             // a second "u/n" text the menu controller may own
    std::vector<pk::Ref<pk::Button>> buttons;   // the cells' buttons, in level order
};

struct LevelLists {
    LevelList main;      // "LevelUI": the 30 main levels, buttons load build index 1..30
    LevelList practice;  // "PLevels": the 12 practice levels, buttons load build index 32..43
};

// Builds one list under `canvas`; its cells' buttons call `loader`'s registered "LoadLevel"
// with the level's build index.
LevelList buildLevelList(pk::SceneObject& canvas, pk::Component& loader, const LevelListInfo& info);

// Builds the main list (15 rows of two) and the practice list (6 rows of two) under
// `canvas`. `menu` is the menu controller (UIController), bound by name to "LoadLevel".
LevelLists buildLevelLists(pk::SceneObject& canvas, pk::Component& menu);

}  // namespace scenes
