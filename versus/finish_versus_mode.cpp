/*
 * Runs the end of a battle, from settling the result to the way back home. ShowFinishVersusMode
 * builds the screen on first use and starts a timed routine that stops the balls, copies the
 * scene's counts, pays through DecideAndSettle and then reveals the parts one by one. Because the
 * money is booked first, the coin counters only replay a change that has already happened. The
 * stored settlement later decides whether a rewarded video may pay the prize a second time.
 */
#include "versus/finish_versus_mode.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "core/game_manager_god.hpp"
#include "core/match_tracking_data.hpp"
#include "core/oponent_data.hpp"
#include "engine/platform/localization.hpp"
#include "engine/platform/log.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_factory.hpp"
#include "menus/in_game_canvas.hpp"
#include "menus/in_game_canvas_extra.hpp"
#include "menus/menu_seams.hpp"
#include "menus/reward_flight.hpp"
#include "play/in_game_scene_manager.hpp"
#include "play/objects/ball.hpp"
#include "services/analytics/analytics_manager.hpp"
#include "versus/battle_ranking.hpp"
#include "versus/battle_widgets.hpp"

namespace golf {

FinishVersusMode& BuildFinishVersusMode();

namespace {

GameManagerGod* Manager() { return GameManagerGod::Instance; }

void StopBall(Ball* ball) {
  if (ball == nullptr) return;
  ball->StopBall();
}

}  // namespace

// Clears the shared pointer only if it still names this screen, so a newer one that took it over
// stays reachable.
void FinishVersusMode::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void FinishVersusMode::SetScreen() {
  // Ends a reveal still running under this name, so that two never write the same texts in turns.
  StopRoutine("SetScreenAnimation");
  SetShown(screen, true);
  StartRoutine(SetScreenAnimation(), "SetScreenAnimation");
}

// The coins come from the caller because the shown value may lag behind the saved total during a
// flight; the diamonds are read straight from the manager.
void FinishVersusMode::ShowTotals(int32_t coins) {
  GameManagerGod* gm = Manager();
  if (gm == nullptr) return;
  if (totalCoinAmount != nullptr) totalCoinAmount->SetText(std::to_string(coins));
  if (totalStarsAmount != nullptr) totalStarsAmount->SetText(std::to_string(gm->totalDiamonds()));
}

engine::Routine FinishVersusMode::SetScreenAnimation() {
  GameManagerGod* gm = Manager();
  InGameSceneManager* scene = InGameSceneManager::Instance;
  if (gm == nullptr || scene == nullptr) co_return;
  revealDone_ = false;
  // 1. Both balls stop; the end is read and paid before anything is shown.
  StopBall(Ball::ball);
  StopBall(Ball::remoteBall);
  end_.strokes = scene->strokes;
  end_.oponentStrokes = scene->oponentStrokes;
  end_.finishFirst = scene->finishFirst;
  end_.localHasCompleted = scene->localHasCompleted;
  end_.remoteHasCompleted = scene->remoteHasCompleted;
  // Read before the settlement, which may change the total; the medal counter starts from this
  // value.
  const int32_t medalsBefore = gm->totalBattleMedals();
  settlement_ = DecideAndSettle(*gm, end_);
  const bool won = settlement_.won;
  // Without a payment the settlement's medals are not used, and the rule is asked directly for the
  // number to show.
  const int32_t medals =
      settlement_.paid ? settlement_.medals
                       : BattleMedals(end_, won, gm->CurrentWorldIndex(), gm->totalBattleMedals());
  // Copied, as the reveal runs for seconds and uses the name and character again near its end.
  const OponentData oponent =
      gm->currentOponentData != nullptr ? *gm->currentOponentData : OponentData{};

  if (myName != nullptr) myName->SetText(gm->playerName());
  if (oponentName != nullptr) oponentName->SetText(oponent.name);
  if (myStrokesText != nullptr)
    myStrokesText->SetText(end_.localHasCompleted ? std::to_string(end_.strokes) : "-");
  if (oponentStrokesText != nullptr)
    oponentStrokesText->SetText(end_.remoteHasCompleted ? std::to_string(end_.oponentStrokes)
                                                        : "-");
  const int32_t coinsAfter = gm->totalCoins();
  // Shows the total as it was before the prize: 1200 coins after a paid prize of 200 start at 1000
  // and count up. Unpaid, nothing was added and the total stands.
  ShowTotals(settlement_.paid ? coinsAfter - settlement_.prize : coinsAfter);
  if (totalVersusBadgeAmount != nullptr)
    totalVersusBadgeAmount->SetText(std::to_string(std::max(medalsBefore, 0)));
  const bool showTrofy = settlement_.trofy;
  co_await engine::Seconds(0.5);

  // 2.
  SetShown(yourScoreGroup, true);
  co_await engine::Seconds(0.7);

  // 3.
  SetShown(oponentScoreGroup, true);
  engine::Log::Message("Player Local Win: {}", won);
  const bool equal =
      end_.localHasCompleted && end_.remoteHasCompleted && end_.strokes == end_.oponentStrokes;
  if (won) {
    // Only when both completed with the same strokes does the winner's row get its finished-first
    // marker, which explains a win that the numbers do not show.
    SetShown(myfinishedFirst, equal);
    co_await engine::Seconds(0.25);
    // 4.
    if (winText != nullptr) {
      winText->gameObject().SetActive(true);
      const std::string name = gm->playerName();
      winText->SetLocalized([name] { return name + " " + engine::Loc::Get("youwin"); });
    }
    if (winnerAvatar != nullptr) {
      const CharacterData* mine = CharacterWithId(*gm, gm->selectedCharacter());
      MakeBattleAvatar(*winnerAvatar, mine, gm->CurrentClub().clubSprite);
    }
    SetShown(particlesFinal, true);
    co_await engine::Seconds(0.5);
    // 5.
    if (prizeAmount != nullptr) {
      prizeAmount->SetText(std::to_string(settlement_.prize));
      prizeAmount->color = yellowWin;
    }
    co_await engine::Seconds(0.3);
    // 6.
    if (versusBadgeAmount != nullptr) versusBadgeAmount->color = grennBadge;
    SetShown(battlemedalsEarnedGroup, true);
    // Counts from 0 up to and including the medals: 3 medals show + 0 to + 3 in four steps, 0.2 s
    // in all. A negative number runs no step.
    for (int32_t i = 0; i <= medals; ++i) {
      if (versusBadgeAmount != nullptr) versusBadgeAmount->SetText(fmt::format("+ {}", i));
      co_await engine::Seconds(0.05);
    }
    if (totalVersusBadgeAmount != nullptr)
      totalVersusBadgeAmount->SetText(
          std::to_string(std::max(medalsBefore, 0) + std::max(medals, 0)));
    co_await engine::Seconds(0.2);
    // 7.
    SetShown(coinsEarnedGroup, true);
    if (showTrofy) {
      co_await engine::Seconds(0.2);
      SetShown(trofyEarnedGroup, true);
    }
    // 8.
    const auto& available = MenuHooks().rewardedAdAvailable;
    // Offered only for a paid result; the hook is tested before it is called, since it may be
    // unset.
    if (videoButton != nullptr)
      videoButton->gameObject().SetActive(settlement_.paid && available &&
                                          available(kVideoPlacement));
    CoinsMovimentGroup* flight = CoinsMovimentGroup::Instance;
    if (flight == nullptr) flight = &MakeRewardFlight(10, false);
    auto* from = prizeAmount != nullptr
                     ? prizeAmount->gameObject().GetComponent<engine::ui::RectTransform>()
                     : nullptr;
    auto* to = totalCoinAmount != nullptr
                   ? totalCoinAmount->gameObject().GetComponent<engine::ui::RectTransform>()
                   : nullptr;
    if (from != nullptr && to != nullptr && settlement_.prize > 0) {
      // The flight calls back over many frames and the screen may be destroyed meanwhile, so the
      // callback holds it weakly.
      engine::Weak<FinishVersusMode> self(this);
      const int32_t paid = settlement_.prize;
      flight->ShowCoins(CoinGroupType::Coin, *from, *to, 0.5f,
                        [self, coinsAfter, paid](int32_t, float percent) {
                          if (FinishVersusMode* me = self.get())
                            me->ShowTotals(CountUpValue(coinsAfter, paid, percent));
                        });
      co_await engine::While(FlightShowing);
    }
    // Sets the real total at the end, also when no flight ran because an end point was missing or
    // the prize was 0.
    ShowTotals(gm->totalCoins());
  } else {
    SetShown(oponentFinishedFirst, equal);
    if (looseText != nullptr) {
      looseText->gameObject().SetActive(true);
      const std::string name = oponent.name;
      // The same term as for a win, but after the opponent's name: the line names the winner.
      looseText->SetLocalized([name] { return name + " " + engine::Loc::Get("youwin"); });
      looseText->color = redLoose;
    }
    if (versusBadgeAmount != nullptr) {
      versusBadgeAmount->SetText(std::to_string(medals));
      versusBadgeAmount->color = redLoose;
    }
    SetShown(battlemedalsEarnedGroup, false);
    SetShown(coinsEarnedGroup, false);
    if (videoButton != nullptr) videoButton->gameObject().SetActive(false);
    if (showTrofy) {
      co_await engine::Seconds(0.2);
      SetShown(trofyEarnedGroup, true);
    }
    // 9.
    if (winnerAvatar != nullptr) {
      const int32_t clubId = gm->botMatchTrackingData ? gm->botMatchTrackingData->clubId : 0;
      // The opponent's character is found by its index in the content, the player's above by its
      // id. The club comes from the bot's record, or is 0 without one.
      MakeBattleAvatar(*winnerAvatar, CharacterAtIndex(*gm, oponent.charType),
                       ClubSpriteOf(*gm, clubId));
    }
    co_await engine::Seconds(0.25);
  }
  // 10. The record was saved when the result was paid; the battle is reported once.
  if (settlement_.paid) {
    if (AnalyticsManager* analytics = AnalyticsManager::Instance)
      analytics->FinishBattleMode(gm->playerData.battlesPlayed, gm->currentLevelInSequence(), won,
                                  end_.strokes, end_.oponentStrokes,
                                  gm->playerData.battlesPlayed <= 2);
  }
  // Comes last, so that this way out opens only when the reveal is over.
  if (nextButton != nullptr) nextButton->gameObject().SetActive(true);
  revealDone_ = true;
}

void FinishVersusMode::NextScene() {
  if (InGameSceneManager* scene = InGameSceneManager::Instance) scene->Home();
}

void FinishVersusMode::ShowVideo() {
  if (videoPaid_ || !settlement_.paid || !settlement_.won) return;
  const auto& show = MenuHooks().showRewardedAd;
  if (!show) return;
  // The hook may answer after the screen is gone; then nothing is called.
  engine::Weak<FinishVersusMode> self(this);
  show(kVideoPlacement, [self] {
    if (FinishVersusMode* me = self.get()) me->ReciveReward();
  });
}

void FinishVersusMode::ReciveReward() {
  GameManagerGod* gm = Manager();
  // Checked again, as this runs later than the button press; videoPaid_ lets the prize through
  // once, even if the hook answers twice.
  if (gm == nullptr || videoPaid_ || !settlement_.paid || !settlement_.won) return;
  videoPaid_ = true;
  const int32_t prize = settlement_.prize;
  gm->totalCoins() += prize;
  if (videoButton != nullptr) videoButton->gameObject().SetActive(false);
  gm->SavePlayerData();
  CoinsMovimentGroup* flight = CoinsMovimentGroup::Instance;
  if (flight == nullptr) flight = &MakeRewardFlight(10, false);
  // The button is already inactive and serves only as the starting place of the coins.
  auto* from = videoButton != nullptr
                   ? videoButton->gameObject().GetComponent<engine::ui::RectTransform>()
                   : nullptr;
  auto* to = totalCoinAmount != nullptr
                 ? totalCoinAmount->gameObject().GetComponent<engine::ui::RectTransform>()
                 : nullptr;
  const int32_t total = gm->totalCoins();
  if (from != nullptr && to != nullptr) {
    engine::Weak<FinishVersusMode> self(this);
    flight->ShowCoins(
        CoinGroupType::Coin, *from, *to, 0.5f,
        [self, total, prize](int32_t, float percent) {
          if (FinishVersusMode* me = self.get())
            me->ShowTotals(CountUpValue(total, prize, percent));
        },
        [self, total] {
          // Ends on the exact total, whatever percent came last.
          if (FinishVersusMode* me = self.get()) me->ShowTotals(total);
        });
  } else {
    ShowTotals(total);
  }
  if (const auto& watched = MenuHooks().analyticsWatchReward) watched(kVideoPlacement);
}

void ShowFinishVersusMode() {
  ShowFinishVersusCanvas();
  FinishVersusMode* finish = FinishVersusMode::Instance;
  if (finish == nullptr) finish = &BuildFinishVersusMode();
  finish->SetScreen();
}

}  // namespace golf
