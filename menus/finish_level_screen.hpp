#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/instance.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"
#include "play/level_result.hpp"

namespace engine {
class Animator;
namespace ui {
class Button;
class Image;
class RectTransform;
class Text;
}  // namespace ui
}  // namespace engine

namespace golf {

// The result of a solo level: three goal bars in turn (level complete, par, all coins), each
// worth 100 coins the first time it is achieved; the coins fly into the counter, and retry,
// next and home are offered. It shows the result that play counted and saved when the level
// was done (InGameSceneManager::levelResult); it changes nothing itself.
class FinishLevelCanvas : public engine::Component,
                          public engine::SingleInstance<FinishLevelCanvas> {
 public:
  static constexpr int32_t kGoalCoins = LevelResult::kGoalCoins;
  static constexpr const char* kGoalSound = "event:/SFX/Gameplay/GoalComplete";

  using Goal = GoalOutcome;
  enum Bar { kLevelComplete = 0, kPar = 1, kCoins = 2 };

  struct GoalBar {
    engine::GameObject* group = nullptr;
    engine::ui::Image* background = nullptr;
    engine::ui::Image* icon = nullptr;
    engine::Animator* colorAnimator = nullptr;
    engine::GameObject* coinGroup = nullptr;
    engine::ui::Image* coinImage = nullptr;
    engine::ui::Text* coinAmount = nullptr;
    engine::ui::Text* title = nullptr;
    engine::ui::Text* info = nullptr;
  };

  int32_t coinsEarnedInThisLevel = 0;
  int32_t goalTime = 1;

  // Content.
  engine::GameObject* screen = nullptr;
  engine::ui::Button* homeButton = nullptr;
  engine::ui::Button* retryButton = nullptr;
  engine::ui::Button* nextButton = nullptr;
  engine::GameObject* totalCoinGroup = nullptr;
  engine::GameObject* totalStarsGroup = nullptr;
  engine::ui::Text* coinLabel = nullptr;
  engine::ui::Text* starsLabel = nullptr;
  engine::ui::RectTransform* coinTarget = nullptr;
  engine::ui::Image* worldThumbnail = nullptr;
  engine::ui::Text* levelTitle = nullptr;
  engine::ui::Text* strokesTaken = nullptr;  // "Holed in 3 strokes"
  std::array<GoalBar, 3> bars;
  std::array<engine::Color, 3> barColors{};  // by Goal
  engine::GameObject* charBoxGroup = nullptr;
  engine::Prefab boxTemplate;
  // How the goal sounds are played (tests listen here).
  std::function<void(const std::string& path)> playEvent;

  FinishLevelCanvas() { wantsUpdate = false; }
  void Awake() override;
  void OnDestroy() override;

  void SetFinishLevelScreen();
  void Retry();
  void Home();
  void NextScene();
  void OpenCharBox();
  void SetCoins();

  bool showing() const;
  // The bars have run and the buttons are offered.
  bool sequenceDone() const { return sequenceDone_; }

 private:
  engine::Routine ScreenSequence();
  engine::Routine CoinFlight(LevelResult result);
  // The result to show: play's, or (with none counted) the attempt against the saved entry.
  LevelResult ResultToShow() const;
  void RunLevelCompleteBar(const LevelResult& result);
  void RunGoalBar(Bar bar, Goal goal);
  void ShowCollected(Bar which);
  void ShowCollectedInfo(Bar which);
  // A course without coins: its coins bar says so, and that its bonus is paid.
  bool CourseHasNoCoins() const;
  // The coin label as it stood before the result's coins, which the flight then counts in.
  void ShowCoinsBefore(const LevelResult& result);

  bool sequenceDone_ = false;
};

// Builds the finish screen on its own canvas in the active scene (hidden until opened).
FinishLevelCanvas& MakeFinishLevelCanvas();

}  // namespace golf
