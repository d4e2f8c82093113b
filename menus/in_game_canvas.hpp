#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/character_data.hpp"
#include "core/club.hpp"
#include "core/game_modes.hpp"
#include "engine/core/instance.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/signal.hpp"
#include "play/play_events.hpp"
#include "play/powerup.hpp"

namespace engine {
class Animator;
namespace ui {
class Image;
class Text;
class Button;
}  // namespace ui
}  // namespace engine

namespace engine {
class Scene;
}

namespace golf {

// The in-game scene's interface: the solo heads-up display (par, strokes of the limit, power-ups),
// the opening banner, the test-play variant, the battle display, the pause screen and the stroke
// notices. It shows what play publishes (PlayEvents); its buttons call into the flow.
class CanvasManager : public engine::Component, public engine::SingleInstance<CanvasManager> {
 public:
  // Groups and labels, set by the canvas template.
  engine::GameObject* inGameGroup = nullptr;
  engine::GameObject* testLevelGroup = nullptr;
  engine::GameObject* pauseScreen = nullptr;
  engine::GameObject* pauseButton = nullptr;
  engine::GameObject* powerupsGroup = nullptr;
  engine::GameObject* battleGroup = nullptr;
  // The bars over the top of the course (solo and battles); powerupsGroup and characterAnchor
  // stand over its bottom.
  engine::GameObject* topBar = nullptr;
  engine::GameObject* battleTopBar = nullptr;
  engine::GameObject* characterAnchor = nullptr;
  engine::GameObject* player1Anchor = nullptr;
  engine::GameObject* player2Anchor = nullptr;
  engine::GameObject* lastStroke = nullptr;
  engine::GameObject* endStroke = nullptr;
  engine::GameObject* openingBanner = nullptr;
  engine::GameObject* powerupFeedback = nullptr;
  engine::GameObject* rewinderPlus = nullptr;
  engine::GameObject* trajectoryPlus = nullptr;
  engine::ui::Text* parLabel = nullptr;
  engine::ui::Text* strokesLabel = nullptr;
  engine::ui::Text* battleStrokesLabel = nullptr;
  engine::ui::Text* player1Name = nullptr;
  engine::ui::Text* player2Name = nullptr;
  engine::ui::Text* rewinderCount = nullptr;
  engine::ui::Text* trajectoryCount = nullptr;
  engine::ui::Text* bannerName = nullptr;
  engine::ui::Text* bannerLevelName = nullptr;
  engine::ui::Text* bannerStrokes = nullptr;
  engine::ui::Text* bannerPar = nullptr;
  engine::ui::Text* feedbackLabel = nullptr;
  engine::ui::Image* feedbackIcon = nullptr;
  engine::Animator* feedbackAnimator = nullptr;  // plays "UseRewinder" and "UseTrajectory"
  engine::Animator* strokeLossAnimator = nullptr;

  // Later screens plug in here: the buy window for a power-up the player has none of, and the
  // figure of a character at an anchor (empty: a portrait of the character and the club).
  std::function<void(Powerup)> openBuyPowerup;
  std::function<void(engine::GameObject& anchor, const CharacterData& character,
                     const std::string& clubSprite)>
      createCharacter;
  // The opponent of a battle (its record comes with the battle screen): name, character index
  // and club id. Empty: "Opponent", the first character, the first club.
  std::function<std::string()> opponentName;
  std::function<int32_t()> opponentCharType;
  std::function<int32_t()> opponentClubId;

  static constexpr double kBannerSeconds = 2.2;
  static constexpr double kNoticeSeconds = 1.6;
  // Between the course and the display around it, and at the screen's sides (canvas units).
  static constexpr float kCourseGap = 24;

  CanvasManager() = default;
  void Awake() override;
  void OnDestroy() override;

  // Display updates.
  void UpdateInGameCanvasCanvas();
  void SetPowerupAmount();
  void UpdateBattleCanvas();
  void LooseStroke();
  void SetInitialLevelStatsAnimation(const std::string& levelName, int32_t initialStrokes,
                                     int32_t par);

  // What play tells: each event to the display update above or below that shows it.
  void OnPlayEvent(const PlayEvent& event);

  // Mode set-up.
  void ShowMode(GameModes mode);
  void InGameCanvas();
  void TestLevelCanvas();
  void BattleCanvas();
  void InstatiateChar();
  void InstatiateVersusCharaters();
  // Tells play where the course can be seen: between the bars and buttons now shown.
  void TellCourseView();

  // Hand-over and notices.
  void Pause();
  void Unpause();
  void RewinderFeedback();
  void TrajectoryFeedback();
  void ShowPowerupFeedback(Powerup powerup);
  void ShowLastStroke();
  void ShowEndStroke();
  bool bannerShowing() const;

  // Buttons.
  void UseRewinderPowerup();
  void UseTrajectoryPowerup();
  void PauseButton();
  void Retry();
  void Home();
  void Resume();

 private:
  engine::Routine HideLater(engine::GameObject* part, double seconds, bool realTime);
  void ShowFor(engine::GameObject* part, double seconds, bool realTime = false);
  void PlaceCharacter(engine::GameObject& anchor, const CharacterData& character,
                      const std::string& clubSprite);

  engine::Signal<const PlayEvent&>::Subscription playNews_;
};

// Builds the canvas (with its CanvasManager) into the scene.
void BuildInGameCanvas(engine::Scene& scene);
// Makes every in-game scene of the running game build the canvas (play's seam), unless
// something else builds it already.
void InstallInGameCanvas();

}  // namespace golf
