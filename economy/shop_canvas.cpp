/*
 * Sells boxes and coin packs, keeps the promotion buttons up to date and opens the prize wheel.
 * While enabled it runs two routines: CheckBoxes opens the boxes waiting in the record one after
 * another, and CheckEvery repeats the check of what can be bought. The purchases here share one
 * course: a call changes the record and returns a ChangeResult, NoticeFor receives it, and only
 * kDone goes on to the box or the flying coins and to the report.
 */
#include "economy/shop_canvas.hpp"

#include "core/game_manager_god.hpp"
#include "economy/box_screens.hpp"
#include "economy/changeable_button.hpp"
#include "economy/economy_seams.hpp"
#include "economy/economy_system.hpp"
#include "economy/economy_widgets.hpp"
#include "economy/item_rules.hpp"
#include "economy/promotion.hpp"
#include "economy/roulet_canvas.hpp"
#include "engine/platform/localization.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/text.hpp"
#include "menus/menu_audio.hpp"

namespace golf {

namespace {

// The hook is optional; without one the sale goes unreported.
void Report(PromotionItemType type, int32_t price, int32_t amount) {
  if (EconomyHooks().promotionalItem) EconomyHooks().promotionalItem(type, price, amount);
}

}  // namespace

void ShopCanvas::OnEnable() {
  StartRoutine(CheckBoxes(), "CheckBoxes");
  CheckIfHasPossibleClubAndChar();
  StartRoutine(CheckEvery(), "CheckIfHasPossibleClubAndChar");
  RefreshMenuCounters();
}

void ShopCanvas::OnDisable() {
  StopAllRoutines();
  // A CheckBoxes stopped halfway does not reach its own reset of this flag.
  openingBoxes_ = false;
}

// Has no end of its own; StopAllRoutines in OnDisable stops it. It waits before its first check
// because OnEnable has just made one.
engine::Routine ShopCanvas::CheckEvery() {
  for (;;) {
    co_await engine::RealSeconds(kCheckSeconds);
    CheckIfHasPossibleClubAndChar();
  }
}

void ShopCanvas::SetScreen() {
  RefreshMenuCounters();
  CheckIfHasPossibleClubAndChar();
}

// Works out from the record as it is now what can be bought, won or spun. Without a running game
// the buttons stay as they were.
void ShopCanvas::CheckIfHasPossibleClubAndChar() {
  GameManagerGod* gm = GameManagerGod::Instance;
  if (gm == nullptr) return;
  for (ChangeableButton* b : promoButtons) {
    if (b == nullptr) continue;
    // An unspent item offer is set up again before RefreshAvailability, so that its availability
    // is worked out after the set-up.
    if (IsItemOffer(b->currentData.promotionItemType) && !b->Spent()) b->PrepareToSetButton();
    b->RefreshAvailability();
  }
  if (clubBoxButton != nullptr)
    clubBoxButton->SetInteractable(CanWinClubBox(gm->clubs, gm->playerData));
  if (charBoxButton != nullptr)
    charBoxButton->SetInteractable(CanWinCharBox(gm->charactersData, gm->playerData));
  if (rouletteButton != nullptr) rouletteButton->SetInteractable(gm->HasTicket());
  if (ticketText != nullptr) {
    const int32_t tickets = gm->TicketsCount();
    ticketText->SetLocalized([tickets] { return TicketsText(tickets); });
  }
  ShowWaiting();
}

void ShopCanvas::ShowWaiting() {
  GameManagerGod* gm = GameManagerGod::Instance;
  if (gm == nullptr) return;
  const std::pair<engine::ui::Text*, int32_t> waiting[] = {
      {clubBoxWaiting, gm->playerData.clubBox}, {charBoxWaiting, gm->playerData.charBox}};
  for (auto [text, count] : waiting) {
    if (text == nullptr) continue;
    text->gameObject().SetActive(count > 0);
    text->SetLocalized(
        [count] { return engine::Loc::Get("box_waiting") + " " + std::to_string(count); });
  }
}

void ShopCanvas::GetClubBox() {
  GameManagerGod* gm = GameManagerGod::Instance;
  if (gm == nullptr) return;
  const ChangeResult result = BuyBox(*gm, BoxKind::Club, clubBoxPrice);
  NoticeFor(result);
  if (result != ChangeResult::kDone) return;
  MakeClubBox();
  SetScreen();
  Report(PromotionItemType::Club_With_Diamond, clubBoxPrice, 1);
}

void ShopCanvas::GetCharBox() {
  GameManagerGod* gm = GameManagerGod::Instance;
  if (gm == nullptr) return;
  const ChangeResult result = BuyBox(*gm, BoxKind::Character, charBoxPrice);
  NoticeFor(result);
  if (result != ChangeResult::kDone) return;
  MakeCharBox();
  SetScreen();
  Report(PromotionItemType::Char_With_Diamond, charBoxPrice, 1);
}

void ShopCanvas::BuyCoins(int32_t itemIndex) {
  GameManagerGod* gm = GameManagerGod::Instance;
  if (gm == nullptr || itemIndex < 0 || itemIndex >= static_cast<int32_t>(coinsItems.size()))
    return;
  const CoinPackButton& pack = coinsItems[static_cast<size_t>(itemIndex)];
  const ChangeResult result = BuyCoinPack(*gm, pack.item);
  NoticeFor(result);
  if (result != ChangeResult::kDone) return;
  PlayMenuSound("confirmInteraction");
  RefreshMenuCounters();  // the diamonds at once; the coins count up as they land
  engine::Weak<ShopCanvas> self(this);
  // Without a start point nothing flies, and the counters keep what the refresh above has shown.
  if (pack.buttonPosition != nullptr) {
    FlyToCounter(Currency::Coin, *pack.buttonPosition, pack.item.coins, 2, [self] {
      if (self) self->SetScreen();
    });
  }
  Report(PromotionItemType::Coin_With_Diamond, pack.item.diamondPrice, pack.item.coins);
}

engine::Routine ShopCanvas::CheckBoxes() {
  openingBoxes_ = true;
  GameManagerGod* gm = GameManagerGod::Instance;
  // Each box lowers its own counter when opened, so the counts read here bound the loops.
  const int32_t characters = gm != nullptr ? gm->playerData.charBox : 0;
  for (int32_t i = 0; i < characters; ++i) {
    // The handle turns empty once the box is destroyed, which ends the wait, so this loop shows
    // one box at a time.
    engine::Weak<CharBoxcanvas> box(&MakeCharBox());
    auto gone = [box] { return !box; };
    co_await engine::Until(gone);
    ShowWaiting();
  }
  // Read again because the waits above can span many frames: the running game may have changed,
  // and club boxes gained meanwhile are counted too.
  gm = GameManagerGod::Instance;
  const int32_t clubs = gm != nullptr ? gm->playerData.clubBox : 0;
  for (int32_t i = 0; i < clubs; ++i) {
    engine::Weak<ClubBox> box(&MakeClubBox());
    auto gone = [box] { return !box; };
    co_await engine::Until(gone);
    ShowWaiting();
  }
  openingBoxes_ = false;
  // Opened boxes can change what may still be won, so the buttons are checked again.
  SetScreen();
}

void ShopCanvas::OpenRoulette() {
  GameManagerGod* gm = GameManagerGod::Instance;
  const EconomyContent* tables = EconomyTables();
  if (gm == nullptr || tables == nullptr) return;
  // Built at the first opening and kept for later ones. The canvas holds its own copy of the
  // wheel's content, taken at that moment.
  if (!roulette) roulette.Reset(&MakeRouletCanvas(tables->roulette));
  PlayMenuSound("confirmInteraction");
  // Until a ticket has been used the slice is the fixed one from the tables; after that, -1 makes
  // ChooseSlice draw.
  roulette->OpenRoulet(gm->playerData.ticketsUsed == 0 ? tables->roulette.firstSpinSlice : -1);
}

}  // namespace golf
