#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/packed_date.hpp"
#include "engine/core/instance.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/time.hpp"
#include "versus/bot_opponent.hpp"

namespace engine::ui {
class Button;
class Image;
class RectTransform;
class Text;
}  // namespace engine::ui

namespace golf {

class TrofyCounterCanvas;

// The battle lobby, the main menu's versus window: one challenge per versus world (a row of
// world logos with arrows), its fee and prize, the medal totals with both rankings' time left,
// and the search for an opponent that ends in the battle.
class BattleScreen : public engine::Component, public engine::SingleInstance<BattleScreen> {
 public:
  enum class TutorialPanelStyle { BattleAgain = 0, OpenRoulette = 1 };
  // Distance between two logos of the row, in canvas units.
  static constexpr float kLogoSpacing = 900;
  static constexpr double kRefreshSeconds = 5;
  static constexpr double kRankingsWaitSeconds = 10;  // real time a medal flight waits for them
  // Back from the background after more than this during a search: the menu reloads.
  static constexpr double kPauseLimitSeconds = 5;

  int32_t currentChallenge = 0;
  float targetPos = 0;  // x of the logos row
  int32_t worldCurrentToPlay = 0;
  bool playerWasFound = false;
  bool cancel = false;
  bool enteringOnBattle = false;
  double timeOnPause = 0;  // real seconds since start
  // Level indices of the latest battles, newest last; kept for the life of the app.
  static std::vector<int32_t>& levelsPlayed();
  // Characters a bot opponent may wear in versus worlds 0, 1 and 2.
  std::vector<int32_t> possibleCharsLv1{0, 1, 2};
  std::vector<int32_t> possibleCharsLv2{1, 2, 3};
  std::vector<int32_t> possibleCharsLv3{2, 3, 4};
  std::string oponentNamesFile = "content/battle_bot_names";

  // Groups and controls (made by BuildBattleWindow).
  engine::GameObject* challengesGroup = nullptr;
  engine::GameObject* searchingGroup = nullptr;
  engine::GameObject* findingOpponentGroup = nullptr;
  engine::GameObject* trophyGroup = nullptr;
  engine::ui::Button* battleButton = nullptr;
  engine::ui::Button* cancelButton = nullptr;
  engine::GameObject* leftArrow = nullptr;
  engine::GameObject* rightArrow = nullptr;
  engine::ui::RectTransform* logosGroup = nullptr;
  std::vector<engine::ui::Image*> logos;
  std::vector<engine::GameObject*> locks;
  engine::Color lockedColor = engine::Color::FromBytes(90, 80, 140);
  engine::ui::Image* worldName = nullptr;  // the world's name picture
  engine::ui::Text* lockedText = nullptr;
  engine::ui::Text* battleCost = nullptr;
  engine::ui::Text* costText = nullptr;
  engine::ui::Text* prizeText = nullptr;
  engine::ui::Text* battlePrize = nullptr;
  engine::ui::Text* totalMedal = nullptr;
  engine::ui::Text* dailyMedal = nullptr;
  engine::ui::Text* globalRankingRemain = nullptr;
  engine::ui::Text* dailyRankingRemain = nullptr;
  engine::ui::Text* baseScoreText = nullptr;
  engine::ui::RectTransform* medalTarget = nullptr;
  engine::GameObject* player1 = nullptr;  // avatar anchors
  engine::GameObject* player2 = nullptr;
  engine::ui::Text* player1Name = nullptr;
  engine::ui::Text* player2Name = nullptr;
  engine::ui::Text* player1Coins = nullptr;
  engine::ui::Text* player2Coins = nullptr;
  engine::GameObject* player1Pile = nullptr;
  engine::GameObject* player2Pile = nullptr;
  engine::GameObject* rewardPile = nullptr;
  engine::ui::Text* rewardCoinsText = nullptr;
  engine::ui::Text* debugFeedback = nullptr;
  engine::ui::Text* searchFee = nullptr;  // the fee each side puts in
  engine::GameObject* tutorialPanel = nullptr;
  engine::ui::Text* tutorialText = nullptr;
  engine::GameObject* tutorialBattleButton = nullptr;
  engine::GameObject* tutorialRouletteButton = nullptr;
  TrofyCounterCanvas* trofyCounter = nullptr;  // trophies towards the next roulette ticket

  BattleScreen() { wantsUpdate = false; }
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Controls.
  void ChangeChallenge(int32_t i);
  void Battle();
  void CancelSearch();

  void SetCurrentChallenge();
  void RefreshLogos();
  // The app went to the background (true) or came back.
  void OnApplicationPause(bool paused);

  bool searching() const { return enteringOnBattle; }
  // What the last search ended with, for the screen's tests: empty while none ended.
  const std::string& searchEnd() const { return searchEnd_; }

 private:
  engine::Routine SetBattleScreen();
  engine::Routine SearchOtherPlayer();
  engine::Routine FindLevelInDataBase();
  engine::Routine ConsumeBattleCoins();
  engine::Routine ShowTutorialPanel(TutorialPanelStyle style);
  engine::Routine LerpLogoPosition(int32_t direction);
  engine::Routine MedalsFlight(int32_t medals);
  void CheckMedalsToReceive();
  void SetNewOponentData();
  void ShowPlayerSide();
  void SetOponentData();
  void ClearAvatars();
  // The medal totals (unless a medal flight shows its own) and the rankings' time left.
  void ShowRankings();
  void ShowMedalTotals(std::optional<int32_t> global, std::optional<int32_t> daily);
  void EndSearchWithNothing();
  // Stops presses on the menu while the fee is taken and the battle loads.
  void BlockInput(bool block);

  BotSearch botSearch_;
  std::string searchEnd_;
  int pauseListener_ = 0;
  bool tutorialShown_ = false;
  bool medalsFlying_ = false;  // a medal flight owns the totals until it lands
  engine::GameObject* inputBlock_ = nullptr;
};

// Builds the lobby into the main menu's versus window.
void BuildBattleWindow(engine::GameObject& window);

}  // namespace golf
