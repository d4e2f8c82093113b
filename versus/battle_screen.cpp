/*
 * Runs the versus lobby and the search that leads from it into a battle. SetBattleScreen refreshes
 * the chosen challenge, its prices and the rankings; Battle stops that routine and starts
 * SearchOtherPlayer, which finds a level and a recorded match to play against, takes the fee and
 * loads the game scene. The two sides share a few flags: enteringOnBattle marks a search under
 * way, cancel asks it to give up, and searchEnd_ tells how it ended. Routines are started under a
 * name, and StopRoutine needs that same name. Medals left in the game manager are picked up by the
 * lobby's refresh and shown flying to the totals.
 */
#include "versus/battle_screen.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "core/cloud_records.hpp"
#include "core/game_manager_god.hpp"
#include "core/level_check.hpp"
#include "core/match_tracking_data.hpp"
#include "core/oponent_data.hpp"
#include "engine/core/app.hpp"
#include "engine/platform/files.hpp"
#include "engine/platform/localization.hpp"
#include "engine/platform/log.hpp"
#include "engine/platform/random.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_factory.hpp"
#include "menus/initial_scene_manager.hpp"
#include "menus/reward_flight.hpp"
#include "menus/universe.hpp"
#include "menus/window_type.hpp"
#include "online/connectivity.hpp"
#include "online/firestore_manager.hpp"
#include "play/play_seams.hpp"
#include "services/ads/ads_manager.hpp"
#include "versus/battle_ledger.hpp"
#include "versus/battle_ranking.hpp"
#include "versus/battle_rules.hpp"
#include "versus/battle_widgets.hpp"

namespace golf {

namespace {

GameManagerGod* Manager() { return GameManagerGod::Instance; }

void SetText(engine::ui::Text* text, const std::string& value) {
  if (text != nullptr) text->SetText(value);
}

bool Connected() { return Connectivity::Instance().IsConnected; }

// A challenge is open once its solo world is completed; the first always is.
bool ChallengeOpen(GameManagerGod& gm, int32_t i) {
  if (i == 0) return true;
  const SavedWorldData* saved = gm.GetSavedWorldData(i);
  return saved != nullptr && saved->comleted;
}

// The prize of the challenge chosen in the lobby. The fee follows from it even when the search
// draws a lower world to play in.
int32_t CurrentPrize(GameManagerGod& gm) { return gm.CurrentWorld().battlePrize; }

// The ranking manager's time left already stops three hours short of the period's end (the
// rewards are worked out in that time).
std::string TimeLeftOrDash(std::optional<std::chrono::seconds> left) {
  if (!left) return "-";
  return RankingTimeLeftText(*left);
}

// An advert shown on the way back would hide the medals' flight.
bool AdvertOpen() { return AdsManager::Instance != nullptr && AdsManager::Instance->adOpen(); }

// Checks a match from the server before it is played against: it must be of the level asked for
// and show no problems. On false, FindLevelInDataBase turns to a bot recording instead.
bool UsableMatch(const MatchTrackingData& record, const std::string& levelId) {
  if (record.levelId != levelId) {
    engine::Log::Warning("A server match of level {} came for level {}: not used", record.levelId,
                         levelId);
    return false;
  }
  if (auto problems = MatchProblems(record); !problems.empty()) {
    engine::Log::Warning("A server match of level {} is not usable: {}", levelId,
                         JoinProblems(problems));
    return false;
  }
  return true;
}

}  // namespace

std::vector<int32_t>& BattleScreen::levelsPlayed() {
  // Shared by every lobby of the running game, like the game itself one per thread.
  thread_local std::vector<int32_t> played;
  thread_local const engine::App* owner = nullptr;
  // A different app on the same thread starts with an empty list, so levels played under the
  // earlier one do not narrow its draws.
  if (owner != engine::App::Current()) {
    owner = engine::App::Current();
    played.clear();
  }
  return played;
}

void BattleScreen::Awake() {
  Instance = this;
  // The listener captures this, so it must not outlive the screen; OnDestroy unsubscribes it with
  // the stored handle.
  pauseListener_ = engine::App::Get().applicationEvents().Subscribe([this](engine::AppEvent event) {
    if (event == engine::AppEvent::Paused) OnApplicationPause(true);
    if (event == engine::AppEvent::Resumed) OnApplicationPause(false);
  });
}

void BattleScreen::OnDestroy() {
  if (engine::App* app = engine::App::Current())
    app->applicationEvents().Unsubscribe(pauseListener_);
  // Another screen may have set Instance in its own Awake by now; its pointer must stay.
  if (Instance == this) Instance = nullptr;
}

void BattleScreen::OnEnable() {
  GameManagerGod* gm = Manager();
  SetShown(trophyGroup, false);
  SetShown(challengesGroup, !enteringOnBattle);
  SetShown(searchingGroup, enteringOnBattle);
  if (gm == nullptr) return;
  // With no versus worlds the upper bound is 0 instead of -1, which keeps the clamp's range valid.
  const int32_t world = std::clamp(gm->CurrentWorldIndex(), 0,
                                   std::max(0, static_cast<int32_t>(gm->versusWorlds.size()) - 1));
  // If the current world's challenge is still locked, the lobby keeps the challenge it had.
  if (ChallengeOpen(*gm, world)) {
    currentChallenge = world;
    // The logos stand in a row kLogoSpacing apart, so the group moves left to bring one to the
    // middle: challenge 2 puts it at -2 * kLogoSpacing. It is placed at once here, without the
    // slide of ChangeChallenge.
    targetPos = -kLogoSpacing * static_cast<float>(currentChallenge);
    if (logosGroup != nullptr) logosGroup->SetAnchoredPosition({targetPos, 0});
  }
  medalsFlying_ = false;  // a flight cut short by the lobby closing shows nothing any more
  // A search under way starts this routine itself when it is cancelled or finds nothing.
  if (!enteringOnBattle) StartRoutine(SetBattleScreen(), "SetBattleScreen");
}

void BattleScreen::OnDisable() {
  SetShown(trophyGroup, false);
  SetShown(challengesGroup, true);
  StopRoutine("SetBattleScreen");
}

engine::Routine BattleScreen::SetBattleScreen() {
  Connectivity::Instance().StartCheck();
  GameManagerGod* gm = Manager();
  if (gm == nullptr) co_return;
  // A player with fewer than two battles or no ticket used gets a single refresh and then the
  // ranking figures. For others the loop below refreshes every kRefreshSeconds while the lobby is
  // active.
  if (gm->playerData.battlesPlayed < 2 || gm->playerData.ticketsUsed <= 0) {
    RefreshLogos();
    // Shown once: with the connection known, not before the first check has answered.
    if (!Connected()) co_await Connectivity::Instance().CheckConnectivity();
    // The game manager may have been replaced during the wait, and gm would then point to the old
    // one. The same test follows other waits in this code.
    if (GameManagerGod::Instance != gm) co_return;
    SetCurrentChallenge();
    CheckMedalsToReceive();
    // The rankings are read beside the frames: a lobby opened before they answer shows its
    // totals once they do (a medal flight shows its own).
    co_await engine::While([] { return Connected() && !GlobalMedals(); });
    if (GameManagerGod::Instance != gm) co_return;
    ShowRankings();
    co_return;
  }
  while (gameObject().activeInHierarchy()) {
    RefreshLogos();
    if (!Connected()) {
      // Hidden only while the check runs: SetCurrentChallenge below brings the button back, or
      // puts the disconnected text in place of this one.
      if (battleButton != nullptr) battleButton->gameObject().SetActive(false);
      if (lockedText != nullptr) lockedText->SetTerm("checkingConnection");
      co_await Connectivity::Instance().CheckConnectivity();
    }
    SetCurrentChallenge();
    CheckMedalsToReceive();
    co_await engine::Seconds(kRefreshSeconds);
  }
}

void BattleScreen::RefreshLogos() {
  GameManagerGod* gm = Manager();
  if (gm == nullptr) return;
  for (size_t i = 0; i < logos.size(); ++i) {
    const bool open = ChallengeOpen(*gm, static_cast<int32_t>(i));
    if (logos[i] != nullptr) logos[i]->color = open ? engine::Color::White() : lockedColor;
    // There may be fewer locks than logos.
    if (i < locks.size()) SetShown(locks[i], !open);
  }
}

void BattleScreen::ShowRankings() {
  const bool connected = Connected();
  // During a flight the totals are counted up by MedalsFlight, and a refresh would make them jump.
  // The times left are updated all the same.
  if (!medalsFlying_)
    ShowMedalTotals(connected ? GlobalMedals() : std::nullopt,
                    connected ? DailyMedals() : std::nullopt);
  SetText(globalRankingRemain, connected ? TimeLeftOrDash(GlobalTimeLeft()) : "-");
  SetText(dailyRankingRemain, connected ? TimeLeftOrDash(DailyTimeLeft()) : "-");
}

void BattleScreen::ShowMedalTotals(std::optional<int32_t> global, std::optional<int32_t> daily) {
  SetText(totalMedal, global ? std::to_string(*global) : "-");
  SetText(dailyMedal, daily ? std::to_string(*daily) : "-");
}

void BattleScreen::SetCurrentChallenge() {
  GameManagerGod* gm = Manager();
  if (gm == nullptr) return;
  const int32_t last = std::max(0, static_cast<int32_t>(gm->versusWorlds.size()) - 1);
  currentChallenge = std::clamp(currentChallenge, 0, last);
  // This has to come before CurrentWorld is read below. The prices shown, and later the fee taken
  // by the search, follow this index.
  gm->CurrentWorldIndex(currentChallenge);
  SetShown(leftArrow, currentChallenge != 0);
  SetShown(rightArrow, currentChallenge != last);

  const bool connected = Connected();
  ShowRankings();
  if (InitialSceneManager* menu = InitialSceneManager::Instance) menu->UpdateCoinsAndDiamonds();

  const WorldData& world = gm->CurrentWorld();
  const int32_t prize = world.battlePrize;
  if (worldName != nullptr) worldName->SetSprite(world.worldNameImage);
  SetText(battleCost, std::to_string(BattleFee(prize)));
  SetText(battlePrize, std::to_string(prize));
  if (prizeText != nullptr)
    prizeText->SetLocalized([] { return engine::Loc::Get("prize") + " :"; });
  if (costText != nullptr) costText->SetLocalized([] { return engine::Loc::Get("cost") + " :"; });
  if (baseScoreText != nullptr) {
    baseScoreText->gameObject().SetActive(currentChallenge > 0);
    // The same 2 per world that BattleMedals adds to a win: challenge 2 shows +4.
    baseScoreText->SetText(fmt::format("+{}", 2 * currentChallenge));
  }
  // Challenge 1 gives 16 * 1 + 16 = 32, challenge 2 gives 48.
  const int32_t unlockAt = 16 * currentChallenge + 16;
  const auto lockText = [unlockAt] {
    std::string text = engine::Loc::Get("lockchallengetext");
    // The localized text carries 123 where the number belongs. A translation without it is shown
    // unchanged.
    if (auto at = text.find("123"); at != std::string::npos)
      text.replace(at, 3, std::to_string(unlockAt));
    return text;
  };
  // Two separate conditions: coins decide whether the button can be pressed, an open challenge
  // whether it is shown at all.
  if (battleButton != nullptr) battleButton->SetInteractable(gm->totalCoins() >= BattleFee(prize));
  const bool open = ChallengeOpen(*gm, currentChallenge);
  const auto showLock = [&] {
    if (lockedText != nullptr) {
      if (open)
        lockedText->SetText("");
      else
        lockedText->SetLocalized(lockText);
    }
    if (battleButton != nullptr) battleButton->gameObject().SetActive(open);
  };
  showLock();

  const std::optional<TutorialStep> step = gm->currentTutorialStep();
  if (step == TutorialStep::VersusMode) {
    if (gm->playerData.battlesPlayed == 0) {
      // The first battle of the tutorial starts without a press of the button. This method can run
      // again while that search goes on, and the test keeps it from starting another.
      if (!enteringOnBattle) {
        if (InitialSceneManager* menu = InitialSceneManager::Instance) menu->BlockCanvas(true);
        Battle();
      }
    } else if (!tutorialShown_) {
      StartRoutine(ShowTutorialPanel(TutorialPanelStyle::BattleAgain), "ShowTutorialPanel");
    }
  } else if (gm->playerData.ticketsUsed == 0 && gm->TotalTrofy() >= gm->TicketPrice()) {
    if (!tutorialShown_)
      StartRoutine(ShowTutorialPanel(TutorialPanelStyle::OpenRoulette), "ShowTutorialPanel");
  } else if (connected) {
    showLock();
  } else {
    // Offline this overrides what showLock set above, so even an open challenge has no button.
    if (lockedText != nullptr) lockedText->SetTerm("disconnectedBattleButton");
    if (battleButton != nullptr) battleButton->gameObject().SetActive(false);
  }
}

void BattleScreen::ChangeChallenge(int32_t i) {
  GameManagerGod* gm = Manager();
  // A search reads its fee from the current world at several points, so the challenge must not
  // change while one runs.
  if (gm == nullptr || enteringOnBattle) return;
  PlaySound("switchInteraction");
  const int32_t last = std::max(0, static_cast<int32_t>(gm->versusWorlds.size()) - 1);
  currentChallenge = std::clamp(currentChallenge + i, 0, last);
  targetPos = -kLogoSpacing * static_cast<float>(currentChallenge);
  SetCurrentChallenge();
  // An earlier slide would keep pulling the logos beside the new one.
  StopRoutine("LerpLogoPosition");
  StartRoutine(LerpLogoPosition(i), "LerpLogoPosition");
}

// Slides the logos towards targetPos and lets the universe's speed follow the slide. Each frame
// covers a share of the distance left, ten times the frame's duration: at 0.02 s that is a fifth,
// so 100 becomes 80, then 64. The loop ends within 0.1 of the target and the position is then set
// exactly.
engine::Routine BattleScreen::LerpLogoPosition(int32_t direction) {
  RefreshLogos();
  if (logosGroup == nullptr) co_return;
  const float startSpeed = direction <= 0 ? -60.0f : 50.0f;
  SetUniverseSpeed(startSpeed);
  const float startDistance = std::abs(logosGroup->anchoredPosition().x - targetPos);
  float distance = startDistance;
  while (distance > 0.1f) {
    const float step =
        std::clamp(10.0f * static_cast<float>(engine::Time::deltaTime()), 0.0f, 1.0f);
    engine::Vector2 at = logosGroup->anchoredPosition();
    at.x += (targetPos - at.x) * step;
    logosGroup->SetAnchoredPosition(at);
    distance = std::abs(at.x - targetPos);
    const float share =
        startDistance > 0 ? std::clamp(1 - distance / startDistance, 0.0f, 1.0f) : 1;
    // Goes from the starting speed to 5 as the distance closes: starting at 50, halfway there it
    // is 50 - 45 * 0.5 = 27.5.
    SetUniverseSpeed(startSpeed + (5 - startSpeed) * share);
    co_await engine::NextFrame();
  }
  logosGroup->SetAnchoredPosition({targetPos, 0});
  SetUniverseSpeed(Universe::kRestSpeed);
}

void BattleScreen::Battle() {
  GameManagerGod* gm = Manager();
  // A press during a live search is ignored. A cancelled search that is still winding down does
  // not block a new one, which clears the cancel flag itself.
  if (gm == nullptr || (enteringOnBattle && !cancel)) return;
  // A cancelled search may still be waiting on the server: a new one replaces it.
  StopRoutine("SearchOtherPlayer");
  StopRoutine("BackToChallenges");
  StopRoutine("SetBattleScreen");
  gm->gameMode = GameModes::VersusMode;
  SetShown(challengesGroup, false);
  SetShown(searchingGroup, true);
  PlaySound("confirmInteraction");
  searchEnd_.clear();
  StartRoutine(SearchOtherPlayer(), "SearchOtherPlayer");
}

// Puts the lobby back on view at once but does not stop the routine. SearchOtherPlayer sees the
// flag after its current wait and only then clears enteringOnBattle and restarts the lobby's
// refresh.
void BattleScreen::CancelSearch() {
  cancel = true;
  // FindLevelWithBot is handed only botSearch_, so the request to stop has to be set there as
  // well.
  botSearch_.cancel = true;
  SetShown(challengesGroup, true);
  SetShown(searchingGroup, false);
  if (battleButton != nullptr) battleButton->gameObject().SetActive(true);
  if (cancelButton != nullptr) cancelButton->gameObject().SetActive(false);
  ClearAvatars();
  if (player2Name != nullptr) player2Name->gameObject().SetActive(false);
  SetShown(player2Pile, false);
  PlaySound("backInteraction");
}

void BattleScreen::ClearAvatars() {
  for (engine::GameObject* anchor : {player1, player2})
    if (anchor != nullptr) ClearBattleAvatar(*anchor);
}

void BattleScreen::BlockInput(bool block) {
  // The overlay is made on the first block and reused afterwards. Unblocking before that, or
  // blocking without a menu canvas, does nothing.
  if (block && inputBlock_ == nullptr) {
    InitialSceneManager* menu = InitialSceneManager::Instance;
    if (menu == nullptr || menu->mainCanvas == nullptr) return;
    // Clear, without the menu's dimmed spinner: both players stay in full view.
    inputBlock_ = &engine::ui::MakeOverlay(*menu->mainCanvas, "BattleInputBlock",
                                           engine::Color::Clear(), false)
                       .gameObject();
  }
  if (inputBlock_ == nullptr) return;
  if (auto* overlay = inputBlock_->GetComponent<engine::ui::BlockingOverlay>()) {
    if (block)
      overlay->Show();
    else
      overlay->Hide();
  }
}

// Prepares an opponent with a random name and character before the search has found one. A match
// from the server then replaces the character, and the name too if it carries one.
void BattleScreen::SetNewOponentData() {
  GameManagerGod* gm = Manager();
  if (gm == nullptr) return;
  if (gm->currentOponentData == nullptr) gm->currentOponentData = std::make_shared<OponentData>();
  OponentData& oponent = *gm->currentOponentData;
  oponent.isaBot = false;
  std::vector<std::string> names;
  if (auto text = engine::Resources::LoadText(oponentNamesFile)) {
    size_t start = 0;
    // The test includes the end of the text so that a last line without a line break is still
    // read. For a text of 7 characters, Ann and Bob on two lines, start goes 0, 4, 8 and the loop
    // ends.
    while (start <= text->size()) {
      size_t end = text->find('\n', start);
      if (end == std::string::npos) end = text->size();
      std::string line = text->substr(start, end - start);
      // Files with Windows line ends leave a carriage return on each line.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty()) names.push_back(std::move(line));
      start = end + 1;
    }
  }
  oponent.name =
      names.empty()
          ? std::string("Rival")
          : names[static_cast<size_t>(engine::Rng::Range(0, static_cast<int>(names.size())))];
  const std::vector<int32_t>* chars = nullptr;
  switch (gm->CurrentWorldIndex()) {
    case 0: chars = &possibleCharsLv1; break;
    case 1: chars = &possibleCharsLv2; break;
    case 2: chars = &possibleCharsLv3; break;
    // Worlds past the third have no list, so the character type stays as it was.
    default: break;
  }
  if (chars != nullptr && !chars->empty()) {
    const int32_t pick =
        (*chars)[static_cast<size_t>(engine::Rng::Range(0, static_cast<int>(chars->size())))];
    // Authored lists may name more characters than the content has.
    oponent.charType =
        gm->charactersData.empty()
            ? 0
            : std::clamp(pick, 0, static_cast<int32_t>(gm->charactersData.size()) - 1);
  }
}

void BattleScreen::ShowPlayerSide() {
  GameManagerGod* gm = Manager();
  if (gm == nullptr) return;
  ClearAvatars();
  if (player1 != nullptr)
    MakeBattleAvatar(*player1, CharacterWithId(*gm, gm->selectedCharacter()),
                     gm->CurrentClub().clubSprite);
  SetText(player1Name,
          gm->playerName().empty() ? engine::Loc::Get("battle_you") : gm->playerName());
  SetText(player1Coins, std::to_string(BattleFee(CurrentPrize(*gm))));
  SetShown(player1Pile, true);
  // The reward starts at zero and hidden; ConsumeBattleCoins shows it and counts it up once the
  // fee is taken.
  SetText(rewardCoinsText, "0");
  SetShown(rewardPile, false);
  if (searchFee != nullptr) {
    const int32_t fee = BattleFee(CurrentPrize(*gm));
    searchFee->SetLocalized(
        [fee] { return engine::Loc::Get("cost") + " : " + std::to_string(fee); });
  }
  if (player2Name != nullptr) player2Name->gameObject().SetActive(false);
  SetShown(player2Pile, false);
}

// Shows the opponent from currentOponentData and the club from botMatchTrackingData, so it has to
// run after the search has filled them. Without a recording the club is the one with id 0.
void BattleScreen::SetOponentData() {
  GameManagerGod* gm = Manager();
  if (gm == nullptr || gm->currentOponentData == nullptr) return;
  const OponentData& oponent = *gm->currentOponentData;
  if (player2 != nullptr) {
    const int32_t clubId = gm->botMatchTrackingData ? gm->botMatchTrackingData->clubId : 0;
    MakeBattleAvatar(*player2, CharacterAtIndex(*gm, oponent.charType), ClubSpriteOf(*gm, clubId));
  }
  if (player2Name != nullptr) {
    player2Name->gameObject().SetActive(true);
    player2Name->SetText(oponent.name);
  }
  SetText(player2Coins, std::to_string(BattleFee(CurrentPrize(*gm))));
  SetShown(player2Pile, true);
}

void BattleScreen::EndSearchWithNothing() {
  engine::Log::Warning("No opponent for a battle in versus world {}", worldCurrentToPlay);
  searchEnd_ = "nothing";
  // Cleared before the delay below, whose routine takes a set flag as the sign of a new search.
  enteringOnBattle = false;
  cancel = false;
  if (debugFeedback != nullptr) debugFeedback->SetTerm("battle_no_opponent");
  if (cancelButton != nullptr) cancelButton->gameObject().SetActive(false);
  BlockInput(false);
  if (InitialSceneManager* menu = InitialSceneManager::Instance) menu->BlockCanvas(false);
  // The screen is passed as a parameter because a coroutine copies its parameters into its own
  // frame. A captured pointer would live in the temporary lambda, which is gone before the routine
  // resumes.
  StartRoutine(
      [](BattleScreen* screen) -> engine::Routine {
        co_await engine::Seconds(2.5);
        if (screen->enteringOnBattle) co_return;  // a new search already runs
        SetShown(screen->challengesGroup, true);
        SetShown(screen->searchingGroup, false);
        screen->ClearAvatars();
        screen->StartRoutine(screen->SetBattleScreen(), "SetBattleScreen");
      }(this),
      "BackToChallenges");
}

// The whole way from the button to the game scene. An opponent is looked for in three steps: a
// server match for the drawn level, a bot recording for that same level, then FindLevelWithBot.
// The fee is taken only after one is found and the last chance to cancel has passed.
engine::Routine BattleScreen::SearchOtherPlayer() {
  GameManagerGod* gm = Manager();
  if (gm == nullptr) co_return;
  playerWasFound = false;
  // A cancelled search that Battle replaced did not get to reset these, so each search starts by
  // clearing them.
  cancel = false;
  botSearch_ = {};
  enteringOnBattle = true;
  worldCurrentToPlay = gm->CurrentWorldIndex();
  if (battleButton != nullptr) battleButton->gameObject().SetActive(false);
  SetShown(findingOpponentGroup, true);
  SetNewOponentData();
  ShowPlayerSide();
  if (debugFeedback != nullptr)
    debugFeedback->SetLocalized([] { return engine::Loc::Get("searchforplayer") + "..."; });

  // The first two battles are set up by SetTutorialBattle and played on level 0 of world 0. They
  // skip the search and do not get a cancel button here.
  if (gm->playerData.battlesPlayed < 2) {
    if (!SetTutorialBattle(*gm)) {
      EndSearchWithNothing();
      co_return;
    }
    playerWasFound = true;
    worldCurrentToPlay = 0;
    gm->currentLevelRelative = 0;
  } else if (cancelButton != nullptr) {
    cancelButton->gameObject().SetActive(true);
  }
  if (!playerWasFound) {
    worldCurrentToPlay =
        BattleWorldFor(gm->CurrentWorldIndex(), [] { return engine::Rng::Range(0, 2) == 1; });
    worldCurrentToPlay = std::clamp(worldCurrentToPlay, 0,
                                    std::max(0, static_cast<int32_t>(gm->versusWorlds.size()) - 1));
    co_await FindLevelInDataBase();
    if (!playerWasFound && !cancel) {
      botSearch_.worldCurrentToPlay = worldCurrentToPlay;
      co_await FindLevelWithBot(botSearch_);
      playerWasFound = botSearch_.playerWasFound;
    }
  }
  gm->WorldIndexToPlayVersusLevel = worldCurrentToPlay;
  // Tested before playerWasFound, so an opponent found after the cancel is dropped. No coins have
  // been taken at this point.
  if (cancel) {
    enteringOnBattle = false;
    cancel = false;
    searchEnd_ = "cancelled";
    StartRoutine(SetBattleScreen(), "SetBattleScreen");
    co_return;
  }
  if (!playerWasFound) {
    EndSearchWithNothing();
    co_return;
  }
  if (cancelButton != nullptr) cancelButton->gameObject().SetActive(false);
  // From here on the battle goes ahead: with the cancel button gone and input blocked, the player
  // cannot leave while the fee is being taken.
  BlockInput(true);
  // Recorded once the battle is certain to have an opponent, so cancelled searches do not push
  // levels out of the short list.
  RememberLevelPlayed(levelsPlayed(), gm->currentLevelRelative);
  SetOponentData();
  co_await engine::Seconds(1);
  if (debugFeedback != nullptr)
    debugFeedback->SetLocalized([] { return engine::Loc::Get("connecting") + "..."; });
  co_await ConsumeBattleCoins();
  // The routine returns no value and reports a refused fee through searchEnd_. It has already put
  // the lobby on its way back, so nothing is left to do here.
  if (searchEnd_ == "nofee") co_return;
  co_await engine::Seconds(1.5);
  searchEnd_ = "found";
  gm->isUnlockedInterstitial() = true;
  gm->lastScreen = static_cast<int32_t>(WindowType::Versus);
  if (InitialSceneManager* menu = InitialSceneManager::Instance) menu->LoadInGameScene();
  cancel = false;
}

// Draws a level in worldCurrentToPlay and looks for a recording of it, first on the server and
// then among the bots' recordings. It sets playerWasFound on success; on an invalid world or an
// empty draw it ends with the flag untouched.
engine::Routine BattleScreen::FindLevelInDataBase() {
  GameManagerGod* gm = Manager();
  if (gm == nullptr || worldCurrentToPlay >= static_cast<int32_t>(gm->versusWorlds.size()))
    co_return;
  const std::vector<LevelData>& levels =
      gm->versusWorlds[static_cast<size_t>(worldCurrentToPlay)].Levels;
  const std::optional<int32_t> drawn =
      DrawBattleLevel(levels, gm->playerData.battlesWin, levelsPlayed(),
                      [](int32_t n) { return engine::Rng::Range(0, n); });
  if (!drawn) co_return;
  const int32_t k = *drawn;
  const std::string levelId = levels[static_cast<size_t>(k)].id;
  if (FirestoreManager* db = FirestoreManager::Instance; db != nullptr && Connected()) {
    engine::Task<std::vector<MatchRef>> refs = db->GetMatchesRef(levelId);
    // Plain pointers in the closures: g++ 12 may destroy a co_await's closure twice.
    const engine::Task<std::vector<MatchRef>>* refsTask = &refs;
    co_await engine::Until([refsTask] { return refsTask->IsDone(); });
    // IsDone only ends the wait; IsCompleted is tested before the result is read, and otherwise
    // the search falls through to the bot recording.
    if (refs.IsCompleted() && !refs.Result().empty() && !cancel) {
      std::vector<MatchRef> ordered = refs.Result();
      // MatchIndexForDifficulty expects the most strokes first. The stable sort keeps the server's
      // order among equal counts.
      std::stable_sort(ordered.begin(), ordered.end(),
                       [](const MatchRef& a, const MatchRef& b) { return a.strokes > b.strokes; });
      const int32_t index =
          MatchIndexForDifficulty(static_cast<int32_t>(ordered.size()), gm->playerData.difficulty);
      engine::Task<std::vector<MatchRequest>> match =
          db->GetMatch(ordered[static_cast<size_t>(index)].matchID);
      const engine::Task<std::vector<MatchRequest>>* matchTask = &match;
      co_await engine::Until([matchTask] { return matchTask->IsDone(); });
      if (GameManagerGod::Instance != gm) co_return;
      if (match.IsCompleted() && !match.Result().empty() &&
          UsableMatch(match.Result().front().matchData, levelId)) {
        const MatchRequest& found = match.Result().front();
        gm->botMatchTrackingData = std::make_shared<MatchTrackingData>(found.matchData);
        if (gm->currentOponentData == nullptr)
          gm->currentOponentData = std::make_shared<OponentData>();
        // A match without a user name keeps the random name from SetNewOponentData.
        gm->currentOponentData->name = found.userName.value_or(gm->currentOponentData->name);
        gm->currentOponentData->charType = found.matchData.avatar;
        playerWasFound = true;
        engine::Log::Message("Battle against {}'s match on level {}", gm->currentOponentData->name,
                             levelId);
      }
    }
  }
  if (GameManagerGod::Instance != gm) co_return;
  // Also reached offline, or when the server had no match or an unusable one.
  if (!playerWasFound) {
    if (std::optional<MatchTrackingData> bot = PickBotRecording(levelId)) {
      gm->botMatchTrackingData = std::make_shared<MatchTrackingData>(std::move(*bot));
      playerWasFound = true;
    }
  }
  // Set for the drawn level whether or not a recording was found.
  gm->currentLevelInSequence() = gm->GetSequencedLevelCount(k);
  gm->currentLevelRelative = k;
}

// Takes the fee and plays the coins of both players into the reward pile. The ticket is stored
// first, then the coins are reduced and the record saved; the animation comes after, so stopping
// the game during it does not change what was paid.
engine::Routine BattleScreen::ConsumeBattleCoins() {
  GameManagerGod* gm = Manager();
  if (gm == nullptr) co_return;
  co_await engine::Seconds(0.25);
  const int32_t prize = CurrentPrize(*gm);
  const int32_t fee = BattleFee(prize);
  if (gm->totalCoins() < fee) {
    // The coins went elsewhere while the search ran: no battle, nothing taken.
    searchEnd_ = "nofee";
    EndSearchWithNothing();
    // EndSearchWithNothing writes its own outcome and message, so both are set again after it.
    // SearchOtherPlayer relies on this value to stop.
    searchEnd_ = "nofee";
    if (debugFeedback != nullptr) debugFeedback->SetTerm("battle_not_enough_coins");
    co_return;
  }
  // The battle is on record before its fee leaves the coins: its result is then paid once.
  StoreBattleTicket(OpenBattleTicket(*gm, gm->CurrentWorldIndex(), prize));
  gm->totalCoins() -= fee;
  if (InitialSceneManager* menu = InitialSceneManager::Instance) menu->UpdateCoinsAndDiamonds();
  gm->SavePlayerData();
  SetShown(rewardPile, true);
  CoinsMovimentGroup* flight = CoinsMovimentGroup::Instance;
  if (flight == nullptr) flight = &MakeRewardFlight(10, true);
  std::vector<engine::ui::RectTransform*> from;
  for (engine::GameObject* pile : {player1Pile, player2Pile})
    if (pile != nullptr)
      if (auto* rect = pile->GetComponent<engine::ui::RectTransform>()) from.push_back(rect);
  auto* to =
      rewardPile != nullptr ? rewardPile->GetComponent<engine::ui::RectTransform>() : nullptr;
  if (!from.empty() && to != nullptr) {
    // The flight may still report progress after the lobby's text is gone, which the weak
    // reference turns into no update.
    engine::Weak<engine::ui::Text> reward(rewardCoinsText);
    flight->ShowCoins(CoinGroupType::Coin, from, *to, 1, [reward, prize](int32_t, float percent) {
      if (engine::ui::Text* text = reward.get())
        text->SetText(
            std::to_string(static_cast<int32_t>(static_cast<float>(prize) * percent / 100.0f)));
    });
  }
  co_await engine::NextFrame();
  SetText(player1Coins, "0");
  SetText(player2Coins, "0");
  SetShown(player1Pile, false);
  SetShown(player2Pile, false);
  co_await engine::While(FlightShowing);
  // Sets the exact prize, also when there was no flight to count it up.
  SetText(rewardCoinsText, std::to_string(prize));
}

void BattleScreen::CheckMedalsToReceive() {
  GameManagerGod* gm = Manager();
  if (gm == nullptr || gm->battleMedalsToReceive <= 0) return;
  const int32_t m = gm->battleMedalsToReceive;
  // Taken out before the flight starts, since each refresh comes through here and would show the
  // same medals again.
  gm->battleMedalsToReceive = 0;
  medalsFlying_ = true;
  StartRoutine(MedalsFlight(m), "MedalsFlight");
}

// Flies the won medals to the totals while these count up. When the wait for the rankings runs
// out, the flight still plays and a missing score shows as a dash.
engine::Routine BattleScreen::MedalsFlight(int32_t medals) {
  // The totals count up to what the rankings hold with these medals: wait for the rankings to
  // be read and for the medals under way to reach them, for a while of real time (the
  // database answers beside the frames; rankings an operator has not started never come).
  const double giveUpAt = engine::App::Get().realtimeSinceStartup() + kRankingsWaitSeconds;
  // Offline, the missing scores are not waited for, only a send under way.
  co_await engine::While([giveUpAt] {
    return (SendingBattleMedals() || (Connected() && !GlobalMedals())) &&
           engine::App::Get().realtimeSinceStartup() < giveUpAt;
  });
  const std::optional<int32_t> global = GlobalMedals();
  const std::optional<int32_t> daily = DailyMedals();
  const auto before = [medals](std::optional<int32_t> score, float percent) {
    return score ? std::optional<int32_t>(CountUpValue(*score, medals, percent)) : std::nullopt;
  };
  ShowMedalTotals(before(global, 0), before(daily, 0));
  co_await engine::While(AdvertOpen);
  CoinsMovimentGroup* flight = CoinsMovimentGroup::Instance;
  if (flight == nullptr) flight = &MakeRewardFlight(10, true);
  if (logosGroup != nullptr && medalTarget != nullptr) {
    // The flight is not owned by this screen and may outlast it, so its callback has to check that
    // the screen is still there.
    engine::Weak<BattleScreen> self(this);
    flight->coinTypes[static_cast<size_t>(CoinGroupType::Badge)] = kMedalIcon;
    flight->ShowCoins(CoinGroupType::Badge, *logosGroup, *medalTarget, 2.5f,
                      [self, before, global, daily](int32_t, float percent) {
                        if (BattleScreen* screen = self.get())
                          screen->ShowMedalTotals(before(global, percent), before(daily, percent));
                      });
    co_await engine::While(FlightShowing);
  }
  // The scores are read again, as they may have changed since the flight began.
  ShowMedalTotals(GlobalMedals(), DailyMedals());
  // Hands the totals back to ShowRankings.
  medalsFlying_ = false;
}

engine::Routine BattleScreen::ShowTutorialPanel(TutorialPanelStyle style) {
  // Set before the first wait, so that the next refresh does not start a second panel.
  tutorialShown_ = true;
  InitialSceneManager* menu = InitialSceneManager::Instance;
  if (menu != nullptr) menu->BlockCanvas(true);
  co_await engine::Seconds(0.25);
  co_await engine::While(FlightShowing);
  co_await engine::Seconds(0.1);
  // The menu is looked up again because it may have gone during the waits, which leaves the
  // earlier pointer unusable.
  if (InitialSceneManager::Instance != nullptr) InitialSceneManager::Instance->BlockCanvas(false);
  SetShown(tutorialPanel, true);
  SetShown(tutorialRouletteButton, style == TutorialPanelStyle::OpenRoulette);
  SetShown(tutorialBattleButton, style == TutorialPanelStyle::BattleAgain);
  if (tutorialText != nullptr)
    tutorialText->SetTerm(style == TutorialPanelStyle::OpenRoulette ? "tuto_openroulet"
                                                                    : "tuto_battleagain");
}

// A search left in the background for longer than kPauseLimitSeconds is given up on return.
// Pausing only notes the time, and so does resuming without a search; a shorter pause lets the
// search go on.
void BattleScreen::OnApplicationPause(bool paused) {
  const double now = engine::App::Get().realtimeSinceStartup();
  if (paused || !enteringOnBattle) {
    timeOnPause = now;
    return;
  }
  if (now - timeOnPause > kPauseLimitSeconds) {
    // The search is abandoned; the menu comes back through the loading scene.
    if (GameManagerGod* gm = Manager()) gm->sceneToLoad = InitialSceneManager::kSceneName;
    engine::App::Get().LoadSceneAsync("LoadingScene");
  }
}

}  // namespace golf
