/*
 * Plays the finish screen of a solo level as a timed sequence. SetFinishLevelScreen hides the
 * parts and starts ScreenSequence, which fills in the titles, picks one LevelResult, runs the
 * three goal bars and then starts CoinFlight and offers the buttons. The bars add to
 * coinsEarnedInThisLevel and the flight reads it, so the bars must run first. The coin total
 * already includes the result's coins; the screen only lowers the label and counts it back up.
 */
#include "menus/finish_level_screen.hpp"

#include <string>
#include <vector>

#include "core/game_manager_god.hpp"
#include "core/tutorial_step.hpp"
#include "engine/anim/animator.hpp"
#include "engine/core/app.hpp"
#include "engine/platform/device.hpp"
#include "engine/platform/localization.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_tween.hpp"
#include "menus/community_list.hpp"
#include "menus/menu_audio.hpp"
#include "menus/menu_seams.hpp"
#include "menus/menu_texts.hpp"
#include "menus/reward_flight.hpp"
#include "play/community_play.hpp"
#include "play/in_game_scene_manager.hpp"

namespace golf {

namespace {
constexpr engine::Color kGreyed{0.5f, 0.5f, 0.5f, 1};
// The same placement name goes to the availability check, the ad and the analytics call, so they
// all speak of one offer.
constexpr const char* kCharBoxPlacement = "OpenCharBox";

void Show(engine::GameObject* part, bool shown) {
  if (part != nullptr) part->SetActive(shown);
}

// Also the way hidden parts come back: the sequence calls this on groups that SetFinishLevelScreen
// switched off, with no separate Show.
void PopIn(engine::GameObject* part) {
  if (part != nullptr) engine::ui::PopIn(*part, 0.25f, 0.9f);
}
}  // namespace

void FinishLevelCanvas::Awake() {
  Instance = this;
  // A player set before Awake is kept, so a listener can replace the real sound call.
  if (!playEvent) playEvent = [](const std::string& path) { PlayEventByPath(path); };
}

void FinishLevelCanvas::OnDestroy() {
  // Clears the instance only if it is still this canvas, so a newer one that has already
  // registered stays reachable.
  if (Instance == this) Instance = nullptr;
}

bool FinishLevelCanvas::showing() const { return screen != nullptr && screen->activeSelf(); }

void FinishLevelCanvas::SetFinishLevelScreen() {
  // The bars add to this sum, so it has to start from zero each time the screen opens.
  coinsEarnedInThisLevel = 0;
  sequenceDone_ = false;
  for (engine::ui::Button* b : {homeButton, retryButton, nextButton})
    if (b != nullptr) Show(&b->gameObject(), false);
  Show(totalCoinGroup, false);
  Show(totalStarsGroup, false);
  Show(charBoxGroup, false);
  for (GoalBar& bar : bars) Show(bar.group, false);
  Show(screen, true);
  if (screen != nullptr) engine::ui::PopIn(*screen, 0.3f, 0.92f);
  // Stops a sequence still running from an earlier opening; two at once would run the bars and add
  // their coins twice.
  StopRoutine("ScreenSequence");
  StartRoutine(ScreenSequence(), "ScreenSequence");
}

// Prefers the result that play has counted. Without one it sets the attempt against the saved
// entry, and a level with no entry is compared with a blank one, so whatever was achieved counts
// as new. With no scene the result is empty.
LevelResult FinishLevelCanvas::ResultToShow() const {
  InGameSceneManager* scene = InGameSceneManager::Instance;
  if (scene == nullptr) return {};
  if (scene->levelResult) return *scene->levelResult;
  GameManagerGod* gm = GameManagerGod::Instance;
  const SavedLevelData* saved =
      gm != nullptr ? gm->GetSavedLevelData(scene->thisLevelData) : nullptr;
  return {saved != nullptr ? *saved : SavedLevelData{}, scene->thisLevelPerformance};
}

engine::Routine FinishLevelCanvas::ScreenSequence() {
  GameManagerGod* gm = GameManagerGod::Instance;
  InGameSceneManager* scene = InGameSceneManager::Instance;
  if (gm == nullptr || scene == nullptr) co_return;
  const bool community = CommunityLevelToPlay() != nullptr;
  if (worldThumbnail != nullptr)
    worldThumbnail->SetSprite(community ? CommunityList::kPicture
                                        : gm->CurrentWorld().worldThumbnail);
  // The community flag is tested first because the level pointer is null for an ordinary level.
  if (levelTitle != nullptr && community && CommunityLevelToPlay()->name.empty()) {
    levelTitle->SetTerm("community_untitled");
  } else if (levelTitle != nullptr && community) {
    levelTitle->SetText(CommunityLevelToPlay()->name);
  } else if (levelTitle != nullptr) {
    // The sequence index starts at 0, so the first level shows as 1. The function gets its own
    // copy of the number, as it may be called after this block has ended.
    const int32_t number = gm->currentLevelInSequence() + 1;
    levelTitle->SetLocalized(
        [number] { return engine::Loc::Get("level") + " " + std::to_string(number); });
  }
  if (strokesTaken != nullptr) {
    const int32_t taken = scene->strokes;
    strokesTaken->SetLocalized([taken] {
      return taken == 1 ? engine::Loc::Get("finish_hole_in_one")
                        : TermWith("finish_strokes", taken);
    });
  }
  // The finish screen is interface: it runs on real time whatever the game clock does.
  co_await engine::RealSeconds(0.25);

  PopIn(totalCoinGroup);
  PopIn(totalStarsGroup);
  // Read once, so that the bars, the lowered coin label and the flight all work from the same
  // result.
  const LevelResult result = ResultToShow();
  ShowCoinsBefore(result);

  // The level bar goes first because the later bars take their pulse phase from its animator. Each
  // bar is followed by a frame and 0.4 real seconds, so the buttons come about 0.25 + 3 * 0.4 =
  // 1.45 seconds after opening.
  RunLevelCompleteBar(result);
  co_await engine::NextFrame();
  co_await engine::RealSeconds(0.4);
  RunGoalBar(kPar, result.par());
  co_await engine::NextFrame();
  co_await engine::RealSeconds(0.4);
  RunGoalBar(kCoins, result.allCoins());
  co_await engine::NextFrame();
  co_await engine::RealSeconds(0.4);

  // Started on its own and not awaited, so the buttons appear while the coins are still flying.
  StartRoutine(CoinFlight(result), "CoinFlight");

  // Home stays hidden until the solo training is completed; retry and next have no such condition.
  if (gm->HasCompletedTutorial(TutorialStep::EndSoloTraining) && homeButton != nullptr)
    PopIn(&homeButton->gameObject());
  if (gm->HasCompletedTutorial(TutorialStep::UseTrajectoryPowerUp) && MenuHooks().tryOpenRatePopup)
    MenuHooks().tryOpenRatePopup();
  if (retryButton != nullptr) PopIn(&retryButton->gameObject());
  if (nextButton != nullptr) PopIn(&nextButton->gameObject());
  if (charBoxGroup != nullptr && MenuHooks().rewardedAdAvailable &&
      MenuHooks().rewardedAdAvailable(kCharBoxPlacement))
    PopIn(charBoxGroup);
  // Means that the bars have run and the buttons are out; the coin flight may still be going on.
  sequenceDone_ = true;
}

// Clears the coins and the info text before the shared bar code runs, which then shows whichever
// of the two fits the outcome.
void FinishLevelCanvas::RunLevelCompleteBar(const LevelResult& result) {
  GoalBar& bar = bars[kLevelComplete];
  PopIn(bar.group);
  Show(bar.coinGroup, false);
  if (bar.info != nullptr) bar.info->SetText("");
  PlayMenuSound("goalAniamtionEnter");
  RunGoalBar(kLevelComplete, result.completion());
}

void FinishLevelCanvas::RunGoalBar(Bar which, Goal goal) {
  GoalBar& bar = bars[static_cast<size_t>(which)];
  // The level bar was already popped in by RunLevelCompleteBar.
  if (which != kLevelComplete) PopIn(bar.group);
  if (which == kPar && bar.title != nullptr) {
    const int32_t par = InGameSceneManager::Instance != nullptr
                            ? InGameSceneManager::Instance->thisLevelData.par
                            : 0;
    bar.title->SetLocalized(
        [par] { return std::to_string(par) + " " + engine::Loc::Get("winpar"); });
  }
  if (which == kCoins && bar.title != nullptr)
    bar.title->SetTerm(CourseHasNoCoins() ? "nocoins" : "collectstars");
  // The outcome's numeric value is the index, so barColors must follow the order of GoalOutcome.
  if (bar.background != nullptr) bar.background->color = barColors[static_cast<size_t>(goal)];
  // Back to white first, because an earlier run may have left the coins grey; only a missed goal
  // greys them again below.
  if (bar.coinImage != nullptr) bar.coinImage->color = engine::Color::White();
  if (bar.coinAmount != nullptr) bar.coinAmount->color = engine::Color::White();
  switch (goal) {
    case Goal::AchievedBefore:
      if (bar.colorAnimator != nullptr) bar.colorAnimator->Play("WhiteColor");
      ShowCollectedInfo(which);
      break;
    case Goal::AchievedNow: {
      // The three bars pulse together: later ones join the first bar's cycle where it is.
      const engine::Animator* first = bars[kLevelComplete].colorAnimator;
      // If the first bar is 0.4 of the way through its cycle, this one starts at 0.4 too; the
      // first bar itself starts at 0.
      const float phase = which != kLevelComplete && first != nullptr ? first->normalizedTime() : 0;
      if (bar.colorAnimator != nullptr) bar.colorAnimator->Play("ColorShift", phase);
      if (engine::App* app = engine::App::Current()) app->device().Vibrate();
      PopIn(bar.coinGroup);
      coinsEarnedInThisLevel += kGoalCoins;
      // The sound number counts goals newly achieved, not bars: if par is the first new goal, it
      // gets number 1 although it is the second bar.
      if (playEvent) playEvent(kGoalSound + std::to_string(goalTime));
      ++goalTime;
      break;
    }
    case Goal::NotAchieved:
      Show(bar.coinGroup, true);
      if (bar.coinImage != nullptr) bar.coinImage->color = kGreyed;
      if (bar.coinAmount != nullptr) bar.coinAmount->color = kGreyed;
      if (bar.colorAnimator != nullptr) bar.colorAnimator->Play("WhiteColor");
      break;
  }
}

bool FinishLevelCanvas::CourseHasNoCoins() const {
  const InGameSceneManager* scene = InGameSceneManager::Instance;
  return scene != nullptr && scene->coinsInScene == 0;
}

void FinishLevelCanvas::ShowCollectedInfo(Bar which) {
  GoalBar& bar = bars[static_cast<size_t>(which)];
  if (bar.info != nullptr)
    bar.info->SetTerm(which == kCoins && CourseHasNoCoins() ? "nocoins_bonus" : "collected");
}

void FinishLevelCanvas::ShowCollected(Bar which) {
  Show(bars[static_cast<size_t>(which)].coinGroup, false);
  ShowCollectedInfo(which);
}

// The result is taken by value because this routine goes on after ScreenSequence, which owns the
// original, has finished.
engine::Routine FinishLevelCanvas::CoinFlight(LevelResult result) {
  GameManagerGod* gm = GameManagerGod::Instance;
  if (gm == nullptr) co_return;
  std::vector<engine::ui::RectTransform*> sources;
  auto source = [&sources](GoalBar& bar) {
    if (bar.coinGroup != nullptr)
      if (auto* rect = bar.coinGroup->GetComponent<engine::ui::RectTransform>())
        sources.push_back(rect);
  };
  // Each achieved goal switches to its collected text, but only a newly achieved one becomes a
  // source. If par was saved earlier and the coins are new, both bars change and coins fly from
  // the coins bar alone. The group is hidden before its rect is gathered; the flight gets only the
  // rect.
  ShowCollected(kLevelComplete);
  if (result.completion() == Goal::AchievedNow) source(bars[kLevelComplete]);
  if (result.attempt.collectedCoins) {
    ShowCollected(kCoins);
    if (!result.before.collectedCoins) source(bars[kCoins]);
  }
  if (result.attempt.gotPar) {
    ShowCollected(kPar);
    if (!result.before.gotPar) source(bars[kPar]);
  }
  // Play counted the coins with the result; the flight only brings them into the counter.
  const int32_t earned = coinsEarnedInThisLevel;
  CoinsMovimentGroup* flight = CoinsMovimentGroup::Instance;
  // With nothing to fly or nowhere to land, the final totals are set at once; otherwise the label
  // would keep the lowered value from ShowCoinsBefore.
  if (sources.empty() || flight == nullptr || coinTarget == nullptr) {
    SetCoins();
    co_return;
  }
  // This total already contains the earned coins. With 500 in all and 200 earned, the label goes
  // from 300 up to 500, and SetCoins writes the exact totals at the end.
  const int32_t total = gm->totalCoins();
  flight->ShowCoins(
      CoinGroupType::Coin, sources, *coinTarget, 0.5f,
      [this, total, earned](int32_t, float percentage) {
        if (coinLabel != nullptr)
          coinLabel->SetText(std::to_string(CountUpValue(total, earned, percentage)));
      },
      [this] { SetCoins(); });
  // Looks the group up again on each check, so the wait also ends if the group disappears during
  // the flight.
  co_await engine::While([] {
    return CoinsMovimentGroup::Instance != nullptr && CoinsMovimentGroup::Instance->IsShowing();
  });
}

void FinishLevelCanvas::ShowCoinsBefore(const LevelResult& result) {
  // Sets both labels first, so the stars are right; the coin label is then overwritten with the
  // lower starting value.
  SetCoins();
  GameManagerGod* gm = GameManagerGod::Instance;
  if (gm != nullptr && coinLabel != nullptr)
    coinLabel->SetText(std::to_string(gm->totalCoins() - result.coinsEarned()));
}

void FinishLevelCanvas::SetCoins() {
  GameManagerGod* gm = GameManagerGod::Instance;
  if (gm == nullptr) return;
  if (coinLabel != nullptr) coinLabel->SetText(std::to_string(gm->totalCoins()));
  if (starsLabel != nullptr) starsLabel->SetText(std::to_string(gm->totalDiamonds()));
}

void FinishLevelCanvas::Retry() {
  PlayMenuSound("confirmInteraction");
  if (InGameSceneManager::Instance != nullptr) InGameSceneManager::Instance->RestartScene();
}

void FinishLevelCanvas::Home() {
  PlayMenuSound("confirmInteraction");
  if (InGameSceneManager::Instance != nullptr) InGameSceneManager::Instance->Home();
}

void FinishLevelCanvas::NextScene() {
  PlayMenuSound("confirmInteraction");
  if (InGameSceneManager::Instance != nullptr) InGameSceneManager::Instance->NextScene();
}

void FinishLevelCanvas::OpenCharBox() {
  MenuSeams& hooks = MenuHooks();
  // Checked again on the tap, because an ad that was available when the offer appeared may be gone
  // by now.
  if (!hooks.rewardedAdAvailable || !hooks.rewardedAdAvailable(kCharBoxPlacement)) return;
  // Hidden before the ad starts, so one offer can't be tapped twice.
  Show(charBoxGroup, false);
  if (!hooks.showRewardedAd) return;
  // The reward is given only inside this callback, so the game manager is looked up again when it
  // runs. The box count goes up whether or not a box object can be created, and a set template
  // takes precedence over the hook.
  hooks.showRewardedAd(kCharBoxPlacement, [this] {
    GameManagerGod* gm = GameManagerGod::Instance;
    if (gm == nullptr) return;
    gm->playerData.charBox += 1;
    if (boxTemplate)
      engine::Instantiate(boxTemplate, "CharBox");
    else if (MenuHooks().createCharBox)
      MenuHooks().createCharBox();
    if (MenuHooks().analyticsWatchReward) MenuHooks().analyticsWatchReward(kCharBoxPlacement);
  });
}

}  // namespace golf
