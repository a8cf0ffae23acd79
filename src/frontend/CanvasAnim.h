#pragma once
#include "platform/anim/Animator.h"
#include "platform/audio/AudioClip.h"
#include "platform/engine/Engine.h"

// The menu canvas's panel handlers. A UIController operation fires a trigger on the canvas
// animator; the animation that follows calls one of these by an animation event, and the
// handler shows and hides the panels. Sits on the menu canvas, next to its Animator, because
// animation events only reach the animator's own object.
class CanvasAnim : public pk::Component {
    PK_COMPONENT(CanvasAnim)
public:
    pk::Ref<pk::SceneObject> levelUI;
    pk::Ref<pk::SceneObject> body;
    pk::Ref<pk::SceneObject> CarUi;
    pk::Ref<pk::SceneObject> showRoom;
    pk::Ref<pk::SceneObject> ShowroomUI;
    pk::Ref<pk::SceneObject> PLevels;
    pk::Ref<pk::SceneObject> carsList;
    bool nextCar = false;
    pk::ClipRef Clip;
    pk::ClipRef shripsoud;

    void LevelMenu();
    void Practice();
    void CarsList();
    void CarSelectionMenu();
    void sshowRoom();
    void ParkingLot();
    void Shipyard();
    void City();
    void NextCarAnim(bool next);
    void NextChangeCar();
    void PlaySound();

    static void reflect(pk::Reflector<CanvasAnim>& r);

private:
    // UIController's canvasAnim when the menu controller has one, else this object's own.
    pk::Animator* canvasAnimator() const;
    pk::Animator* tutorialAnimator() const;
    // Set by a car change until the showroom is shown again: the guide's arrows are then the
    // ones the change left, not those of a fresh opening.
    bool returningFromCarChange_ = false;
};
