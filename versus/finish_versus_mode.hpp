#pragma once

#include <cstdint>
#include <string>

#include "engine/core/instance.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"
#include "versus/battle_ledger.hpp"
#include "versus/battle_rules.hpp"

namespace engine::ui {
class Button;
class Text;
}  // namespace engine::ui

namespace golf {

// The result of a battle: who won, the strokes of both, the prize, the medals and the trophy,
// revealed one after the other; after a win a rewarded video may pay the prize again. The
// result is paid (BattleLedger) before the reveal starts, so what the screen shows is already
// saved.
class FinishVersusMode : public engine::Component, public engine::SingleInstance<FinishVersusMode> {
 public:
  static constexpr const char* kVideoPlacement = "VersusModeBonusRewards";

  engine::GameObject* screen = nullptr;  // the whole result, hidden until a battle ends
  engine::ui::Text* myName = nullptr;
  engine::ui::Text* oponentName = nullptr;
  engine::ui::Text* myStrokesText = nullptr;
  engine::ui::Text* oponentStrokesText = nullptr;
  engine::ui::Text* versusBadgeAmount = nullptr;
  engine::ui::Text* prizeAmount = nullptr;
  engine::ui::Text* totalCoinAmount = nullptr;
  engine::ui::Text* totalStarsAmount = nullptr;
  engine::ui::Text* totalVersusBadgeAmount = nullptr;
  engine::GameObject* myfinishedFirst = nullptr;
  engine::GameObject* oponentFinishedFirst = nullptr;
  engine::ui::Button* nextButton = nullptr;
  engine::ui::Text* winText = nullptr;
  engine::ui::Text* looseText = nullptr;
  engine::ui::Button* videoButton = nullptr;
  engine::Color grennBadge = engine::Color::FromBytes(120, 255, 150);
  engine::Color yellowWin = engine::Color::FromBytes(255, 210, 74);
  engine::Color redLoose = engine::Color::FromBytes(255, 96, 96);
  engine::GameObject* winnerAvatar = nullptr;
  engine::GameObject* particlesFinal = nullptr;
  engine::GameObject* yourScoreGroup = nullptr;
  engine::GameObject* oponentScoreGroup = nullptr;
  engine::GameObject* coinsEarnedGroup = nullptr;
  engine::GameObject* battlemedalsEarnedGroup = nullptr;
  engine::GameObject* trofyEarnedGroup = nullptr;

  FinishVersusMode() { wantsUpdate = false; }
  void Awake() override { Instance = this; }
  void OnDestroy() override;

  // Shows the result of the battle that just ended and starts the reveal.
  void SetScreen();
  void NextScene();
  void ShowVideo();
  void ReciveReward();

  // What this showing decided and paid.
  const BattleEnd& end() const { return end_; }
  const BattleSettlement& settlement() const { return settlement_; }
  bool revealDone() const { return revealDone_; }

 private:
  engine::Routine SetScreenAnimation();
  void ShowTotals(int32_t coins);

  BattleEnd end_;
  BattleSettlement settlement_;
  bool revealDone_ = false;
  bool videoPaid_ = false;
};

// The in-game scene's result screen, built on the in-game canvas on first use, and shown.
void ShowFinishVersusMode();

}  // namespace golf
