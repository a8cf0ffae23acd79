/*
 * Runs the level's countdown and ends the level when it reaches zero. update waits for the first
 * press or driving key, then takes the frame time off timeRemaining, pausing while Win is set and
 * stopping once UiManager's gameOver is. At zero TimesUp notes the loss, opens the lose screen
 * with its notice, sets gameOver itself and starts wait, which swaps the notice for the result
 * options.
 */
#include "level/TimerScript.h"

#include <cmath>
#include <cstdio>

#include "controls/CanvasHeader.h"
#include "core/AudioManager.h"
#include "level/UiManager.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/vehicle/Vehicle.h"
#include "replay/RunRecorder.h"
#include "sounds/GameSounds.h"

std::string TimerScript::format(float t) {
    const double minutes = std::floor(static_cast<double>(t) / 60.0);
    // Both parts are floored before printing, because %.0f rounds: 59.7 shows as 00:59, where
    // rounding would give 00:60.
    const double secs = std::floor(std::fmod(static_cast<double>(t), 60.0));
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%02.0f:%02.0f", minutes, secs);
    return buffer;
}

void TimerScript::start() {
    Win = false;
    start_ = false;
    // Set before the text check, so the timer can be found and still counts when it has no text to
    // show.
    Instance = this;
    timeUp = false;
    if (!TimerHolder) {
        pk::Log::error("TimerScript on \"" + object().path() + "\" has no TimerHolder text");
        return;
    }
    if (pk::SceneObject* panel = TimerHolder->object().parent()) panel->setActive(true);
    TimerHolder->setText(format(timeRemaining));
}

void TimerScript::update() {
    // A driving key is a touch too: a keyboard player starts the level by driving.
    if (pk::Input::pointerHeld() || pk::KeyboardDriver::drivingKeyHeld()) start_ = true;
    if (!start_) return;
    if (Win) return;
    // Without a level flow there is nothing to end; counting stops rather than failing each frame.
    if (!UiManager::Instance) return;
    const bool decided = UiManager::Instance->gameOver;
    if (timeRemaining > 0.0f && !decided) {
        if (TimerHolder) TimerHolder->setText(format(timeRemaining));
        const float before = timeRemaining;
        timeRemaining -= static_cast<float>(pk::Time::deltaTime());
        // The last ten seconds beep as each whole second starts, over whatever else plays.
        const float second = std::ceil(timeRemaining);
        // Going from 10.02 to 9.99 lowers the rounded-up second from 11 to 10 and beeps. Going on
        // to 9.97 keeps it at 10 and stays silent, and reaching zero does not beep.
        if (timeRemaining > 0.0f && second < std::ceil(before) && second <= kBeepSeconds && AudioManager::Instance)
            AudioManager::Instance->PlayAudioOverlay(sounds::gameClip("countdownBeep"));
    } else if (!timeUp && !decided) {
        TimesUp();
    }
}

void TimerScript::TimesUp() {
    RunRecorder::noteLoss(LossReason::TimeUp);
    if (RunRecorder::Instance) RunRecorder::Instance->lost();
    if (CanvasHeader::Instance) {
        if (CanvasHeader::Instance->RHSC) CanvasHeader::Instance->RHSC->setActive(false);
        if (CanvasHeader::Instance->LHSC) CanvasHeader::Instance->LHSC->setActive(false);
    }
    if (AudioManager::Instance) AudioManager::Instance->PlayAudio(AudioManager::Instance->timeUp);
    // Relies on update having found an Instance before it calls here.
    UiManager& flow = *UiManager::Instance;
    if (flow.loseScreen) {
        flow.loseScreen->setActive(true);
        UiManager::showLoseScreenPart(flow.loseScreen, UiManager::kResultOptions, false);
        UiManager::showLoseScreenPart(flow.loseScreen, UiManager::kTimeUpNotice, true);
    } else {
        pk::Log::error("Time is up but the level flow has no lose screen");
    }
    // Set here without going through GameOver, so its delayed screen and revive offer do not
    // start. It also keeps update from coming back here on the next frame.
    flow.gameOver = true;
    timeUp = true;
    startRoutine("wait", wait());
}

pk::Routine TimerScript::wait() {
    co_await pk::seconds(kNoticeSeconds);
    // The level flow may have gone during the pause, so it is looked up afresh.
    if (!UiManager::Instance) co_return;
    pk::Ref<pk::SceneObject> screen = UiManager::Instance->loseScreen;
    UiManager::showLoseScreenPart(screen, UiManager::kTimeUpNotice, false);
    UiManager::showLoseScreenPart(screen, UiManager::kResultOptions, true);
}

void TimerScript::reflect(pk::Reflector<TimerScript>& r) {
    r.field("TimerHolder", &TimerScript::TimerHolder)
        .field("timeRemaining", &TimerScript::timeRemaining)
        .field("Win", &TimerScript::Win)
        .method("isTimeUp", &TimerScript::isTimeUp)
        .method("hasStarted", &TimerScript::hasStarted);
}
