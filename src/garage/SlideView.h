#pragma once
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/ui/Button.h"

// The front page's swipeable row of mode cards. Snaps to the card nearest the scroll
// position, enlarges it, shrinks the others, and asks the canvas animation to open that
// card's mode page. The cards are this object's children, in mode order; each carries a
// Button and has a child 3, the cover over a card that is not selected.
class SlideView : public pk::Component {
    PK_COMPONENT(SlideView)
public:
    pk::Ref<pk::SceneObject> scrollbar;  // carries the carousel's Scrollbar (0 first card, 1 last)

    void update() override;

    // Bound to each card's button, with that card's own button.
    void WhichBtnClicked(pk::Button& btn);

    // For tests and the driver: the selected card and whether a glide runs.
    int selectedCard() const { return btnNumber; }
    bool gliding() const { return runIt; }

    static void reflect(pk::Reflector<SlideView>& r);

    // The canvas triggers that open mode page 0, 1, 2.
    static const char* pageTrigger(int i);

private:
    void GecisiDuzenle(float distance, const std::vector<float>& pos, pk::Button* btn);
    bool holds(std::size_t i, float distance) const;

    float scroll_pos = 0.0f;
    std::vector<float> pos;
    bool runIt = false;
    float time = 0.0f;
    pk::Ref<pk::Button> takeTheBtn;
    int btnNumber = 0;
};
