#pragma once

#include <cstdint>
#include <optional>

#include "core/tutorial_step.hpp"
#include "engine/core/instance.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"

namespace engine {
class Animator;
class Scene;
namespace ui {
class InputField;
class Text;
}  // namespace ui
}  // namespace engine

namespace golf {

class GameManagerGod;

// The tutorial's overlay on the in-game scene: it shows the lesson of the player's current step
// when the level meets the step's condition, and hides the in-game controls the player has not
// met yet. Each lesson ends by advancing the step (saved at once), so a player who leaves in the
// middle of one meets it again on the next level that shows it.
class CanvasTutorial : public engine::Component, public engine::SingleInstance<CanvasTutorial> {
 public:
  static constexpr int32_t STAGE_SHOW_NUMBER_OF_STROKES = 3;
  static constexpr int32_t STAGE_RECEIVE_CLUB_BOX = 3;
  static constexpr int32_t STAGE_LAST_SOLO_TUTORIAL = 3;
  static constexpr int32_t STAGE_POWERUP = 8;
  static constexpr int32_t TUTORIAL_BATTLES_COUNT = 2;
  static constexpr const char* RECEIVED_CLUB_BOX_KEY = "ReceivedTutorialClubBox";
  // Aim strength the aiming lesson waits for.
  static constexpr float kLessonForce = 3;
  static constexpr int32_t kFreeTrajectories = 3;
  static constexpr int32_t kFirstClubId = 1;

  // Parts, set by the overlay's template.
  engine::GameObject* brainBotPopup = nullptr;
  engine::ui::Text* brainBotText = nullptr;
  engine::GameObject* characterGroup = nullptr;
  engine::GameObject* touchAndDragGroup = nullptr;
  engine::GameObject* hand = nullptr;
  engine::GameObject* back = nullptr;
  engine::GameObject* strokesHighlight = nullptr;
  engine::GameObject* strokesArrow = nullptr;
  engine::GameObject* clubBoxPanel = nullptr;
  engine::GameObject* trajectoryGroup = nullptr;
  engine::GameObject* trajectoryBack = nullptr;
  engine::GameObject* freeAnalysers = nullptr;
  engine::Animator* analyserIcon = nullptr;
  engine::GameObject* powerupPrompt = nullptr;
  engine::GameObject* powerupIcon = nullptr;
  engine::GameObject* nameScreen = nullptr;
  engine::ui::InputField* nameInput = nullptr;

  bool clicked = false;
  bool usedPowerup = false;
  bool gotTrajectoy = false;

  CanvasTutorial() = default;
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // Starts the current step's lesson when this level shows it.
  void CheckTutorial();
  // Whether `step` has a lesson on level `level` (from 0 in its world).
  static bool ShowsOnLevel(TutorialStep step, int32_t level);

  // The overlay's buttons.
  void SelectFirstChar(int32_t charId);
  void GotClubBox();
  void GotTrajectory();
  void UsePoerup();
  void SelectNameScreen();
  // A press anywhere on the level.
  void Clicked();

  // The lesson under way, if any (tests and screenshots).
  std::optional<TutorialStep> lessonShowing() const { return lesson_; }

 private:
  engine::Routine StartWhenLoaded();
  engine::Routine CommonStart();
  engine::Routine TouchAndDrag();
  engine::Routine NumberOfStrokes();
  engine::Routine ReceiveClubBox();
  engine::Routine VersusMode();
  engine::Routine BuyTrajectoryPowerUp();
  engine::Routine UseTrajectoryPowerUp();
  void StartLesson(TutorialStep step);
  void Advance();
  void Popup(const char* term);
  void HidePopup();
  void BackTakesTaps(bool takes) const;
  void HideInGameControls() const;

  std::optional<TutorialStep> lesson_;
  bool watchingAim_ = false;
};

// Builds the overlay (hidden parts) into `root`; the in-game scene makes one per level while a
// tutorial step is set.
void BuildTutorialOverlay(engine::GameObject& root);
// Makes every in-game scene of the running game create the overlay for players in the tutorial.
void InstallTutorialOverlay();

}  // namespace golf
