/*
 * Check, Consume and Pay hand one pending ranking along through shared members. Check picks the
 * ranking into reward, fetches its final standings, works out rewardValue and opens the panel.
 * Consume accepts the confirm and starts Pay, which books the diamonds, runs the flight and closes
 * the panel. The checking flag stays set from the pick until Pay ends, so CheckReward cannot swap
 * the reward under an open popup. Each finished ranking leads back to CheckReward, which works
 * through the pending ones in turn.
 */
#include "ranking/ranking_reward_popup.hpp"

#include <algorithm>

#include "core/game_manager_god.hpp"
#include "engine/platform/log.hpp"
#include "engine/ui/text.hpp"
#include "menus/initial_scene_manager.hpp"
#include "menus/menu_widgets.hpp"
#include "menus/reward_flight.hpp"
#include "online/firestore_manager.hpp"
#include "ranking/ranking_manager.hpp"

namespace golf {

namespace ui = engine::ui;
using engine::Color;
using ui::Anchor;
using ui::Place;

// The placing is capped at the table's length and then turned into an index. With rewards {100,
// 50, 20}, place 1 reads index 0 and gives 100, while place 7 is capped to 3, reads index 2 and
// gives 20. The first line keeps an empty table and a placing of 0 from reaching index -1.
int32_t RankingRewardPopup::RewardFor(const std::vector<int32_t>& rewards, int32_t placing) {
  if (rewards.empty() || placing <= 0) return 0;
  return rewards[std::min(static_cast<size_t>(placing), rewards.size()) - 1];
}

void RankingRewardPopup::Awake() { Instance = this; }

void RankingRewardPopup::OnDisable() {
  StopAllRoutines();
  paying_ = false;
}

// The pointer is cleared only while it still names this object, so a popup that has taken its
// place in the meantime stays registered.
void RankingRewardPopup::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void RankingRewardPopup::CheckReward() {
  if (checking) return;
  StartRoutine(Check(), "Check");
}

engine::Routine RankingRewardPopup::Check() {
  // The initialisation has to finish first, because it is what loads the user record's rankings
  // and settles a pending medal loss.
  co_await engine::Until([] { return RankingManager::Instance().IsInitialized(); });
  GameManagerGod* gm = GameManagerGod::Instance;
  FirestoreManager* fm = FirestoreManager::Instance;
  if (gm == nullptr || fm == nullptr) co_return;
  checking = true;
  isGlobal = false;
  const SaveData& record = gm->playerData;
  // The daily entry is taken first and a global one then overwrites it, which is how a global
  // ranking goes ahead. The entry is copied into reward, so it remains usable after
  // RemoveRankingReward has changed the lists.
  if (!record.rewardRankingDaily.empty()) reward = record.rewardRankingDaily.front();
  if (!record.rewardRankingGlobal.empty()) {
    reward = record.rewardRankingGlobal.front();
    isGlobal = true;
  }
  if (record.rewardRankingDaily.empty() && record.rewardRankingGlobal.empty()) {
    checking = false;
    // One waiting recheck is enough: a Check that finds nothing while another is already waiting
    // just ends. The flag drops before CheckReward, so the next empty check can schedule its own
    // wait.
    if (!recheckScheduled_) {
      recheckScheduled_ = true;
      co_await engine::RealSeconds(kRecheckSeconds);
      recheckScheduled_ = false;
      CheckReward();
    }
    co_return;
  }

  engine::Task<std::vector<UserPointsRequest>> request =
      fm->GetRankingResult(isGlobal, reward.id, isGlobal ? "-" : reward.group);
  // The closure holds a plain pointer to the task's state. The task itself lives in this coroutine
  // until after the wait, which keeps the pointer valid.
  auto* state = request.state().get();
  co_await engine::Until([state] { return state->done(); });
  // A failed request leaves `checking` set: the reward waits for the next start of the menu.
  if (!request.IsCompleted()) {
    engine::Log::Warning("The results of ranking {} could not be read: {}", reward.id,
                         request.IsCancelled() ? "cancelled" : request.Error());
    co_return;
  }
  const std::vector<UserPointsRequest>& standings = request.Result();
  auto mine = std::find_if(standings.begin(), standings.end(),
                           [](const UserPointsRequest& u) { return u.isLocalPlayer; });
  if (mine == standings.end()) {
    // No place in the final standings: nothing to pay.
    checking = false;
    // The ranking is dropped and saved before the next check, otherwise that check would pick the
    // same entry again. Clearing checking has to come first too, since CheckReward returns at once
    // while it is set.
    gm->playerData.RemoveRankingReward(isGlobal, reward);
    gm->SavePlayerData();
    CheckReward();
    co_return;
  }
  rewardValue = RewardFor(reward.rewards, mine->placing);
  if (rewardValueText != nullptr) rewardValueText->SetText(std::to_string(rewardValue));
  if (userItem != nullptr) userItem->SetUser(*mine, RankingRowColor(colors, mine->placing));
  for (engine::GameObject* g : dailyInterfaces) g->SetActive(!isGlobal);
  for (engine::GameObject* g : globalInterfaces) g->SetActive(isGlobal);
  if (InitialSceneManager* menu = InitialSceneManager::Instance)
    menu->CanSelectWindow(WindowType::Leaderboards);
  // The routine ends here with checking still set. Consume requires both that flag and the visible
  // panel, and Pay clears them when it is done.
  if (panel != nullptr) panel->SetActive(true);
}

void RankingRewardPopup::Consume() {
  // A confirm counts only with a reward on show and no payment running, so a second press during
  // the flight does nothing.
  if (!checking || paying_ || panel == nullptr || !panel->activeSelf()) return;
  paying_ = true;
  StartRoutine(Pay(), "Pay");
}

engine::Routine RankingRewardPopup::Pay() {
  if (btnConsume != nullptr) btnConsume->SetInteractable(false);
  GameManagerGod* gm = GameManagerGod::Instance;
  if (gm != nullptr) {
    // One save holds both: the diamonds and the ranking no longer pending.
    gm->totalDiamonds() += rewardValue;
    gm->playerData.RemoveRankingReward(isGlobal, reward);
    gm->SavePlayerData();
  }
  InitialSceneManager* menu = InitialSceneManager::Instance;
  CoinsMovimentGroup* flight = CoinsMovimentGroup::Instance;
  // A flight is made on demand, but only where the menu exists, since the menu's diamond counter
  // is what the diamonds fly to.
  if (flight == nullptr && menu != nullptr) flight = &MakeRewardFlight();
  ui::Text* counter = menu != nullptr ? menu->diamondsLabel : nullptr;
  // The flight lands on the first child of the counter's parent. If that child or anything else
  // the flight needs is missing, the diamonds are already booked and only the menu's numbers are
  // refreshed.
  ui::RectTransform* target = nullptr;
  if (counter != nullptr && counter->transform().parent() != nullptr &&
      counter->transform().parent()->childCount() > 0)
    target =
        counter->transform().parent()->GetChild(0)->gameObject().GetComponent<ui::RectTransform>();
  if (gm != nullptr && flight != nullptr && diamondImage != nullptr && target != nullptr &&
      rewardValue > 0) {
    // The total is read after the reward was added, so the counter starts at total minus earned
    // and climbs back. With a total of 250 and 50 earned it shows 200 at 0 percent, 225 at 50 and
    // 250 at 100.
    const int32_t total = gm->totalDiamonds();
    const int32_t earned = rewardValue;
    flight->ShowCoins(
        CoinGroupType::Diamond, *diamondImage, *target, 2,
        [counter, total, earned](int32_t, float percentage) {
          counter->SetText(
              std::to_string(total - earned +
                             static_cast<int32_t>(static_cast<float>(earned) * percentage / 100)));
        },
        [] {
          if (InitialSceneManager* m = InitialSceneManager::Instance) m->UpdateCoinsAndDiamonds();
        });
    co_await engine::Until([flight] { return !flight->IsShowing(); });
  } else if (menu != nullptr) {
    menu->UpdateCoinsAndDiamonds();
  }
  // Both flags are cleared before CheckReward at the end, which would otherwise return at once and
  // leave further pending rankings waiting.
  checking = false;
  paying_ = false;
  if (panel != nullptr) panel->SetActive(false);
  if (btnConsume != nullptr) btnConsume->SetInteractable(true);
  CheckReward();
}

RankingRewardPopup& MakeRankingRewardPopup() {
  RankingRewardPopup* made = nullptr;
  // The reference returned below is set inside this callback, so the callback has to run before
  // BuildAsOne returns.
  BuildAsOne([&] {
    engine::GameObject& canvas = ui::MakeCanvas("RankingRewardCanvas", ui::Layer::kPopup);
    auto& popup = canvas.AddComponent<RankingRewardPopup>();
    made = &popup;
    engine::GameObject& root = ui::MakeObject(canvas, "Panel", Place::Fill());
    popup.panel = &root;
    ui::MakeOverlay(root, "Dim", ui::Theme::kDim, false).Show();
    ui::Image& window = ui::MakePanel(root, "Window", Place::Center({940, 980}, {0, -20}));
    MakeRibbonTitle(window, "Ribbon", Place::At(Anchor::Top, {0, 66}, {700, 132}),
                    ui::Term("ranking_reward_title"));
    ui::TextStyle heading = ui::TextStyle::Heading().Size(44);
    heading.color = ui::Theme::kTextSoft;
    engine::GameObject& global = ui::MakeObject(window, "GlobalInterface", Place::Top(90, 120));
    ui::MakeText(global, "Text", Place::Fill(), ui::Term("ranking_reward_global"), heading);
    engine::GameObject& daily = ui::MakeObject(window, "DailyInterface", Place::Top(90, 120));
    ui::MakeText(daily, "Text", Place::Fill(), ui::Term("ranking_reward_daily"), heading);
    // Both headings occupy the same place in the window. Check activates one group and deactivates
    // the other according to isGlobal.
    popup.globalInterfaces = {&global};
    popup.dailyInterfaces = {&daily};
    engine::GameObject& row = ui::MakeObject(window, "UserRow", Place::Top(112, 250, 50));
    popup.userItem = &MakeLeaderboardRow(row);

    ui::TextStyle caption = ui::TextStyle::Body().Size(42);
    caption.color = ui::Theme::kTextSoft;
    ui::MakeText(window, "RewardCaption", Place::Top(70, 390), ui::Term("ranking_reward_you_won"),
                 caption);
    ui::Image& glow = ui::MakeImage(window, "Glow", Place::Center({420, 420}, {-90, -90}),
                                    ui::Theme::kGlow, {0.7f, 0.75f, 1, 0.5f});
    glow.raycastTarget = false;
    ui::Image& diamond = ui::MakeImage(window, "Diamond", Place::Center({170, 170}, {-90, -90}),
                                       "art/ui/icons/diamond.png");
    diamond.preserveAspect = true;
    diamond.raycastTarget = false;
    popup.diamondImage = diamond.gameObject().GetComponent<ui::RectTransform>();
    ui::TextStyle value = ui::TextStyle::Number().Size(96).Align(ui::TextAlign::MiddleLeft);
    value.color = ui::Theme::kGold;
    popup.rewardValueText =
        &ui::MakeText(window, "RewardValue", Place::Center({300, 140}, {130, -90}), "0", value);

    ui::Button& consume =
        ui::MakeButton(window, "ConsumeButton", Place::At(Anchor::Bottom, {0, 70}, {520, 150}),
                       ui::Term("ranking_reward_collect"), ui::ButtonStyle::Green);
    popup.btnConsume = &consume;
    RankingRewardPopup* self = &popup;
    consume.onClick.AddListener([self] { self->Consume(); });
    // Only the panel is hidden. The component sits on the canvas above it, so its routines can run
    // while nothing is shown.
    root.SetActive(false);
  });
  return *made;
}

}  // namespace golf
