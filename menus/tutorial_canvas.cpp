/*
 * Runs the tutorial's lessons over a level. CheckTutorial compares the player's step with the
 * level, and StartLesson then shows a screen or starts a routine. Routines wait for flags raised
 * by the button handlers, while the aiming lesson is completed by Update. Lessons other than
 * VersusMode finish through Advance, which clears `lesson_` and saves; some then call
 * CheckTutorial again, so that another lesson can follow on the same level.
 */
#include "menus/tutorial_canvas.hpp"

#include <cmath>

#include "core/game_manager_god.hpp"
#include "engine/anim/animator.hpp"
#include "engine/core/app.hpp"
#include "engine/core/time.hpp"
#include "engine/platform/log.hpp"
#include "engine/platform/prefs.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/input_field.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "menus/finish_level_screen.hpp"
#include "menus/in_game_canvas.hpp"
#include "menus/menu_audio.hpp"
#include "menus/menu_seams.hpp"
#include "menus/settings_rules.hpp"
#include "online/firestore_manager.hpp"
#include "online/task_extensions.hpp"
#include "play/in_game_scene_manager.hpp"
#include "play/objects/ball.hpp"
#include "play/play_seams.hpp"

namespace golf {

namespace {

// Accepts null, so an overlay may be built without some of its parts.
void Show(engine::GameObject* part, bool shown) {
  if (part != nullptr) part->SetActive(shown);
}

bool FinishScreenShowing() {
  return FinishLevelCanvas::Instance != nullptr && FinishLevelCanvas::Instance->showing();
}

int32_t StepValue(TutorialStep step) { return static_cast<int32_t>(step); }

}  // namespace

void CanvasTutorial::Awake() { Instance = this; }

void CanvasTutorial::OnDestroy() {
  // Another overlay may have taken `Instance` by now, and its pointer must not be wiped.
  if (Instance == this) Instance = nullptr;
}

void CanvasTutorial::Start() { StartRoutine(StartWhenLoaded(), "CheckTutorial"); }

// A level opened straight from the command line starts before the record is read: the
// lessons are those of the player's own step.
engine::Routine CanvasTutorial::StartWhenLoaded() {
  co_await engine::Until([] {
    // A null manager ends the wait too; CheckTutorial then returns without a lesson instead of
    // this routine waiting for ever.
    return GameManagerGod::Instance == nullptr || GameManagerGod::Instance->loadGameFinalized;
  });
  CheckTutorial();
}

// NumberOfStrokes needs exactly level 3, while steps with a lower bound can still be taught on
// later levels. EndSoloTraining starts at 3 + 1 = 4.
bool CanvasTutorial::ShowsOnLevel(TutorialStep step, int32_t level) {
  switch (step) {
    case TutorialStep::ChooseAvatar:
    case TutorialStep::TouchAndDrag:
    case TutorialStep::VersusMode: return true;
    case TutorialStep::NumberOfStrokes: return level == STAGE_SHOW_NUMBER_OF_STROKES;
    case TutorialStep::ReceiveClubBox: return level >= STAGE_RECEIVE_CLUB_BOX;
    case TutorialStep::EndSoloTraining: return level >= STAGE_LAST_SOLO_TUTORIAL + 1;
    case TutorialStep::BuyTrajectoryPowerUp: return level >= 7;
    case TutorialStep::UseTrajectoryPowerUp: return level >= STAGE_POWERUP;
  }
  return false;
}

void CanvasTutorial::CheckTutorial() {
  lesson_.reset();
  GameManagerGod* gm = GameManagerGod::Instance;
  if (gm == nullptr) return;
  // Done before the tests below, because the controls stay hidden even on a level that has no
  // lesson for the step.
  HideInGameControls();
  const auto step = gm->currentTutorialStep();
  if (!step || StepValue(*step) >= STAGE_POWERUP) return;
  if (!ShowsOnLevel(*step, gm->currentLevelInSequence())) return;
  StartLesson(*step);
}

// The avatar and name screens need no routine: they stay open until their button handler runs.
// `lesson_` is set first because those handlers ignore presses that do not belong to the current
// lesson.
void CanvasTutorial::StartLesson(TutorialStep step) {
  lesson_ = step;
  switch (step) {
    case TutorialStep::ChooseAvatar:
      Show(characterGroup, true);
      Popup("choseAvatar");
      break;
    case TutorialStep::TouchAndDrag: StartRoutine(TouchAndDrag(), "Lesson"); break;
    case TutorialStep::NumberOfStrokes: StartRoutine(NumberOfStrokes(), "Lesson"); break;
    case TutorialStep::ReceiveClubBox: StartRoutine(ReceiveClubBox(), "Lesson"); break;
    case TutorialStep::EndSoloTraining:
      Show(nameScreen, true);
      Popup("trained");
      break;
    case TutorialStep::VersusMode: StartRoutine(VersusMode(), "Lesson"); break;
    case TutorialStep::BuyTrajectoryPowerUp: StartRoutine(BuyTrajectoryPowerUp(), "Lesson"); break;
    case TutorialStep::UseTrajectoryPowerUp: StartRoutine(UseTrajectoryPowerUp(), "Lesson"); break;
  }
}

void CanvasTutorial::Update() {
  // Repeated every frame, so a control that other code shows again is hidden at the next update.
  HideInGameControls();
  if (hand != nullptr && hand->activeSelf()) {
    // The hand pulls back from the ball and starts again, once a second and a half.
    const float t = std::fmod(static_cast<float>(engine::Time::unscaledTime()), 1.5f) / 1.5f;
    // At 0.75 seconds into the cycle `t` is 0.5 and the hand is at (30, -170). Unscaled time keeps
    // it moving when game time is slowed or stopped.
    if (auto* rect = hand->GetComponent<engine::ui::RectTransform>())
      rect->SetAnchoredPosition({60 * t, -40 - 260 * t});
  }
  if (!watchingAim_ || Ball::ball == nullptr) return;
  // The pull must exceed 3; at exactly 3 the lesson goes on.
  if (Ball::ball->currentArrowForce <= kLessonForce) return;
  // Lowered before advancing, or each further frame of the same pull would advance the tutorial by
  // another step.
  watchingAim_ = false;
  Advance();
  Show(back, false);
  Show(touchAndDragGroup, false);
  Show(hand, false);
  HidePopup();
}

// Only ever hides. The tests rely on the order of the TutorialStep values, and a player without a
// step keeps all controls.
void CanvasTutorial::HideInGameControls() const {
  GameManagerGod* gm = GameManagerGod::Instance;
  CanvasManager* canvas = CanvasManager::Instance;
  if (gm == nullptr || canvas == nullptr) return;
  const auto step = gm->currentTutorialStep();
  if (!step) return;
  if (*step < TutorialStep::EndSoloTraining) Show(canvas->pauseButton, false);
  if (*step < TutorialStep::UseTrajectoryPowerUp) Show(canvas->powerupsGroup, false);
}

void CanvasTutorial::Advance() {
  // Cleared even when there is no manager, so a second press on the same button finds no lesson
  // and does nothing.
  lesson_.reset();
  GameManagerGod* gm = GameManagerGod::Instance;
  if (gm == nullptr) return;
  gm->AdvanceTutorialStep();
  gm->SavePlayerData();
}

void CanvasTutorial::Popup(const char* term) {
  if (brainBotText != nullptr) brainBotText->SetTerm(term);
  Show(brainBotPopup, true);
}

void CanvasTutorial::HidePopup() { Show(brainBotPopup, false); }

void CanvasTutorial::BackTakesTaps(bool takes) const {
  if (back == nullptr) return;
  // While the backdrop takes raycasts it catches presses meant for what lies behind it, so
  // NumberOfStrokes turns this on only while it waits for a tap.
  if (auto* image = back->GetComponent<engine::ui::Image>()) image->raycastTarget = takes;
}

// Lessons. --------------------------------------------------------------------------------

engine::Routine CanvasTutorial::CommonStart() {
  co_await engine::Until([] { return Ball::ball != nullptr; });
  // Blocks shots during the introduction. Every lesson that awaits this routine has to set
  // `canInteract` back to true itself.
  Ball::ball->canInteract = false;
  co_await engine::Seconds(1.3);
  Show(back, true);
  co_await engine::Seconds(0.3);
}

engine::Routine CanvasTutorial::TouchAndDrag() {
  Show(touchAndDragGroup, true);
  co_await CommonStart();
  Popup("tuto_touchanddrag");
  Show(hand, true);
  // The ball is looked up again because it may have gone during the waits.
  if (Ball::ball != nullptr) Ball::ball->canInteract = true;
  // The routine ends here with the lesson still open; Update watches the aim and completes it.
  watchingAim_ = true;
}

engine::Routine CanvasTutorial::NumberOfStrokes() {
  co_await CommonStart();
  Show(strokesHighlight, true);
  Show(strokesArrow, true);
  Popup("tuto_numberstrokes");
  co_await engine::Seconds(1);
  // Cleared after the pause, so a tap made before the text could be read does not dismiss it.
  clicked = false;
  BackTakesTaps(true);
  co_await engine::Until([this] { return clicked; });
  BackTakesTaps(false);
  if (Ball::ball != nullptr) Ball::ball->canInteract = true;
  Advance();
  Show(back, false);
  Show(strokesHighlight, false);
  Show(strokesArrow, false);
  HidePopup();
  // Kept last, since it may start another routine under the same name, "Lesson".
  CheckTutorial();
}

engine::Routine CanvasTutorial::ReceiveClubBox() {
  if (engine::PlayerPrefs::HasKey(RECEIVED_CLUB_BOX_KEY)) {
    // The club was handed out before the step was saved: it is not given twice.
    Advance();
    CheckTutorial();
    co_return;
  }
  co_await engine::Until(FinishScreenShowing);
  // Real seconds do not depend on the game's time scale, unlike the waits in CommonStart.
  // GotClubBox completes the lesson once the panel is open.
  co_await engine::RealSeconds(1.3);
  Show(clubBoxPanel, true);
}

engine::Routine CanvasTutorial::VersusMode() {
  // Gives the code that started the lesson a frame to finish before the scene is left.
  co_await engine::NextFrame();
  if (!engine::PlayerPrefs::HasKey("UserID") && FirestoreManager::Instance != nullptr)
    TaskExtensions::Forget(FirestoreManager::Instance->CreateUser(), this);
  // The lesson closes without Advance, so the player's step stays the same on the way home.
  lesson_.reset();
  if (InGameSceneManager* scene = InGameSceneManager::Instance) scene->Home();
}

engine::Routine CanvasTutorial::BuyTrajectoryPowerUp() {
  co_await engine::Until(FinishScreenShowing);
  Show(trajectoryGroup, true);
  co_await engine::RealSeconds(1.3);
  Show(trajectoryBack, true);
  co_await engine::RealSeconds(0.3);
  Show(freeAnalysers, true);
  if (analyserIcon != nullptr) analyserIcon->Play("ColorShift");
  // Only a press made after the offer appears may count, so an earlier one is forgotten here.
  gotTrajectoy = false;
  co_await engine::Until([this] { return gotTrajectoy; });
  PlayMenuSound("powerup");
  if (GameManagerGod* gm = GameManagerGod::Instance)
    gm->totalPowerupTrajectory() += kFreeTrajectories;
  Advance();
  Show(trajectoryGroup, false);
}

engine::Routine CanvasTutorial::UseTrajectoryPowerUp() {
  co_await CommonStart();
  Show(powerupPrompt, true);
  Show(powerupIcon, true);
  Popup("tuto_usepowerup");
  usedPowerup = false;
  co_await engine::Until([this] { return usedPowerup; });
  Ball* ball = Ball::ball;
  engine::Log::Message("Ball interact: {}", ball != nullptr && ball->canInteract);
  // Undoes the block set by CommonStart before the power-up is used.
  if (ball != nullptr) ball->canInteract = true;
  engine::Log::Message("Ball interact: {}", ball != nullptr && ball->canInteract);
  if (InGameSceneManager* scene = InGameSceneManager::Instance) scene->UsePowerUpTrajectory();
  Advance();
  HidePopup();
  Show(powerupPrompt, false);
  Show(back, false);
}

// Buttons. --------------------------------------------------------------------------------

void CanvasTutorial::SelectFirstChar(int32_t charId) {
  GameManagerGod* gm = GameManagerGod::Instance;
  // Advance clears `lesson_`, so a second press cannot choose another character or skip a step.
  if (gm == nullptr || lesson_ != TutorialStep::ChooseAvatar) return;
  PlayMenuSound("confirmInteraction");
  HidePopup();
  gm->selectedCharacter() = charId;
  gm->playerData.SetCharacterUnlocked(charId);
  Show(characterGroup, false);
  Advance();
  CheckTutorial();
}

void CanvasTutorial::GotClubBox() {
  GameManagerGod* gm = GameManagerGod::Instance;
  if (gm == nullptr || lesson_ != TutorialStep::ReceiveClubBox) return;
  Show(clubBoxPanel, false);
  // Written before the step advances: if the game closes in between, ReceiveClubBox finds the key
  // and moves on without a second gift.
  engine::PlayerPrefs::SetInt(RECEIVED_CLUB_BOX_KEY, 1);
  gm->SavePlayerData();
  if (MenuHooks().giveClubFromBox) {
    MenuHooks().giveClubFromBox(kFirstClubId);
  } else {
    // No box screen in this game: the club is handed over as the box would.
    gm->playerData.SetClubUnlocked(kFirstClubId);
    gm->SavePlayerData();
  }
  // Both ways of giving the club lead here, and Advance saves the equipped club together with the
  // step.
  gm->equipedClubId() = kFirstClubId;
  Advance();
}

// Raises its flag without checking the lesson; a press outside the wait has no effect, because the
// routine clears the flag before waiting.
void CanvasTutorial::GotTrajectory() { gotTrajectoy = true; }

void CanvasTutorial::UsePoerup() { usedPowerup = true; }

void CanvasTutorial::Clicked() { clicked = true; }

void CanvasTutorial::SelectNameScreen() {
  GameManagerGod* gm = GameManagerGod::Instance;
  if (gm == nullptr || nameInput == nullptr || lesson_ != TutorialStep::EndSoloTraining) return;
  const std::string name = CleanPlayerName(nameInput->text());
  // A name of spaces alone cleans to empty: the screen stays open and the step does not move.
  if (name.empty()) return;
  PlayMenuSound("confirmInteraction");
  HidePopup();
  gm->playerName() = name;
  Show(nameScreen, false);
  Advance();
  CheckTutorial();
}

void InstallTutorialOverlay() {
  PlaySeams& seams = Seams();
  // An overlay builder set earlier is kept, so repeated calls are harmless.
  if (!seams.tutorialOverlay) seams.tutorialOverlay = BuildTutorialOverlay;
}

}  // namespace golf
