#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "core/save_data.hpp"
#include "engine/core/instance.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"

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
// worth 100 coins the first time it is achieved; the coins fly into the counter, the result is
// saved, and retry, next and home are offered.
class FinishLevelCanvas : public engine::Component,
                          public engine::SingleInstance<FinishLevelCanvas> {
 public:
  static constexpr int32_t kGoalCoins = 100;
  static constexpr const char* kGoalSound = "event:/SFX/Gameplay/GoalComplete";

  enum class Goal { AchievedNow = 0, NotAchieved = 1, AchievedBefore = 2 };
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
  // The bars have run and the result is saved.
  bool sequenceDone() const { return sequenceDone_; }

  static Goal Outcome(bool achievedBefore, bool achievedNow) {
    if (achievedBefore) return Goal::AchievedBefore;
    return achievedNow ? Goal::AchievedNow : Goal::NotAchieved;
  }

 private:
  engine::Routine ScreenSequence();
  engine::Routine CoinFlight(bool levelWasCompleted, SavedLevelData before, SavedLevelData attempt);
  void RunLevelCompleteBar(SavedLevelData& saved);
  void RunGoalBar(Bar bar, Goal goal);
  void ShowCollected(GoalBar& bar);
  SavedLevelData* SavedRecord();

  bool sequenceDone_ = false;
  Goal levelGoal_ = Goal::NotAchieved;
};

// Builds the finish screen on its own canvas in the active scene (hidden until opened).
FinishLevelCanvas& MakeFinishLevelCanvas();

}  // namespace golf
