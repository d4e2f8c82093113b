/*
 * Runs a spin of the prize wheel from ticket to payout. PushLever picks a slice and has the ticket
 * and prize saved; the Spin routine then only plays out that result frame by frame and passes it
 * to HandOut, which shows the prize and goes back to ShowTickets. ShowTickets arms the lever
 * through readyToUse or, with no ticket left, selects the versus window and closes the canvas.
 */
#include "economy/roulet_canvas.hpp"

#include <cmath>

#include <fmt/format.h>

#include "core/game_manager_god.hpp"
#include "economy/box_screens.hpp"
#include "economy/economy_system.hpp"
#include "economy/economy_widgets.hpp"
#include "engine/anim/animator.hpp"
#include "engine/core/time.hpp"
#include "engine/platform/localization.hpp"
#include "engine/platform/log.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_tween.hpp"
#include "menus/initial_scene_manager.hpp"
#include "menus/menu_audio.hpp"
#include "menus/menu_button.hpp"

namespace golf {

namespace {

constexpr float kTicketSlot = -150;  // where the ticket ends in the slot
constexpr float kTicketSpeed = 5;    // in 0.2 s

void Show(engine::GameObject* object, bool shown) {
  if (object != nullptr) object->SetActive(shown);
}

}  // namespace

void RouletCanvas::Awake() {
  // An empty wheel counts as one slice, so the division has no zero divisor. 8 slices give 45
  // degrees each and a fixPosi of 22.5.
  const auto slices = static_cast<int32_t>(std::max<size_t>(wheel.items.size(), 1));
  itemAngleSize = WheelSpin::ItemAngleSize(slices);
  fixPosi = itemAngleSize / 2;
}

void RouletCanvas::OpenRoulet(int32_t reward) {
  // 0 or more fixes the slice of the next pull; a negative value leaves it to the draw in
  // ChooseSlice.
  itemSorted = reward;
  gameObject().SetActive(true);
  if (screen != nullptr) engine::ui::PopIn(*screen, 0.25f, 0.92f);
  ShowTickets();
}

void RouletCanvas::CloseRoulet() {
  PlayMenuSound("backInteraction");
  gameObject().SetActive(false);
}

void RouletCanvas::OnEnable() {
  spinning_ = false;
  ShowTickets();
}

void RouletCanvas::OnDisable() {
  // A spin cut short has paid already: the counters show the record as it is.
  spinning_ = false;
  // The next opening starts from angle 0, wherever a spin was cut short.
  SetWheelAngle(0);
  for (engine::GameObject* fire : firesObjects) Show(fire, false);
  RefreshMenuCounters();
}

void RouletCanvas::LateUpdate() { PlaceSliceIcons(); }

float RouletCanvas::wheelAngle() const {
  return rouletObj != nullptr ? rouletObj->localRotation() : 0;
}

void RouletCanvas::SetWheelAngle(float angle) {
  if (rouletObj != nullptr) rouletObj->SetLocalRotation(angle);
  PlaceSliceIcons();
}

// Slice i is centred itemAngleSize * i + fixPosi clockwise from the pointer at the top, so
// that the wheel turned to that angle brings it under the pointer.
void RouletCanvas::PlaceSliceIcons() {
  for (size_t i = 0; i < sliceIcons.size(); ++i) {
    engine::Transform* icon = sliceIcons[i];
    if (icon == nullptr) continue;
    const float centre = itemAngleSize * static_cast<float>(i) + fixPosi;
    // With 8 slices and the wheel at 0, slice 0 is centred at 22.5, so onScreen is -22.5 degrees
    // and the minus before the sine puts the icon to the right of the top. With the wheel at 22.5
    // it is 0, and the icon stands upright at the top.
    const float onScreen = (wheelAngle() - centre) * engine::kPi / 180;
    icon->SetLocalPosition({-std::sin(onScreen) * sliceIconRadius,
                            std::cos(onScreen) * sliceIconRadius, icon->localPosition().z});
    icon->SetLocalRotation(wheelAngle() - centre);
  }
}

void RouletCanvas::ShowTickets() {
  GameManagerGod* gm = GameManagerGod::Instance;
  if (gm == nullptr) return;
  if (leverAnimator != nullptr) {
    leverAnimator->SetEnabled(false);
    leverAnimator->SetEnabled(true);
    leverAnimator->Play("Rest");
  }
  const int32_t tickets = gm->TicketsCount();
  if (ticketCount != nullptr) ticketCount->SetLocalized([tickets] { return TicketsText(tickets); });
  if (gm->HasTicket()) {
    Show(exclamationIcon, true);
    readyToUse = true;
    if (ticket != nullptr) {
      ticket->gameObject().SetActive(true);
      ticket->SetAnchoredPosition({0, 0});
    }
  } else {
    Show(exclamationIcon, false);
    readyToUse = false;
    if (ticket != nullptr) ticket->gameObject().SetActive(false);
    // Nothing left to spin: the way to more tickets is the versus window.
    if (InitialSceneManager* menu = InitialSceneManager::Instance) {
      if (MenuButton* versus = menu->menuButtons[static_cast<size_t>(WindowType::Versus)])
        versus->SelectThisButton();
      // Not during a spin: closing runs OnDisable, which would set the wheel back to 0.
      if (!spinning_ && gameObject().activeSelf()) gameObject().SetActive(false);
    }
  }
  Show(blockScreen, gm->playerData.ticketsUsed <= 0);
}

void RouletCanvas::PushLever() {
  GameManagerGod* gm = GameManagerGod::Instance;
  if (!readyToUse || spinning_ || gm == nullptr) return;
  // Stays false until ShowTickets finds a ticket again, so clicks during the spin or the flight of
  // the prize do nothing.
  readyToUse = false;
  const int32_t slice =
      ChooseSlice(wheel, gm->clubs, gm->charactersData, gm->playerData, itemSorted, GamePick());
  itemSorted = -1;
  // The ticket and the prize are saved before the wheel turns.
  const LeverPull pull = golf::PushLever(*gm, wheel, slice);
  // Only kDone may go on to Spin: a pull carries a slice and a prize even when its save failed.
  if (pull.result != ChangeResult::kDone) {
    NoticeFor(pull.result);
    ShowTickets();
    return;
  }
  StartRoutine(Spin(pull), "Spin");
}

// Takes the pull by value because the routine outlives the local in PushLever that it is started
// with.
engine::Routine RouletCanvas::Spin(LeverPull pull) {
  spinning_ = true;
  Show(blockScreen, true);
  Show(exclamationIcon, false);
  GameManagerGod* gm = GameManagerGod::Instance;
  if (gm != nullptr && ticketCount != nullptr) {
    const int32_t tickets = gm->TicketsCount();
    ticketCount->SetLocalized([tickets] { return TicketsText(tickets); });
  }
  // The counters keep the old totals until the prize is shown.
  if (InitialSceneManager* menu = InitialSceneManager::Instance; menu != nullptr && gm != nullptr) {
    // The record holds the prize by now: with 1100 coins saved and a prize of 100, the label shows
    // 1000.
    if (menu->coinsLabel != nullptr)
      menu->coinsLabel->SetText(std::to_string(gm->totalCoins() - pull.prize.coins));
    if (menu->diamondsLabel != nullptr)
      menu->diamondsLabel->SetText(std::to_string(gm->totalDiamonds() - pull.prize.diamonds));
  }
  if (leverAnimator != nullptr) leverAnimator->Play("LeverCanvasRoulet", 0);
  PlayMenuSound("confirmInteraction");

  const auto slices = static_cast<int32_t>(wheel.items.size());
  const float start = wheelAngle();
  // slices is not 0 here, as a pull on an empty wheel does not end as kDone.
  WheelSpin spin(start, WheelSpin::TargetAngle(start, pull.slice, slices, wheel.rotateCount),
                 wheel.vel);
  engine::Log::Warning("Rotating roulet! Item: {0} | AngleItem: {1} | Angle To Rotate: {2} |",
                       pull.slice, WheelSpin::SliceCentre(pull.slice, slices), spin.target());
  for (engine::GameObject* fire : firesObjects) Show(fire, true);
  float progress = 0;
  while (!spin.done()) {
    const float dt = engine::Time::unscaledDeltaTime();
    // Places the ticket by the progress so far, then advances it. The clamp lands exactly on
    // kTicketSlot, which ends this branch.
    if (ticket != nullptr && ticket->anchoredPosition().y > kTicketSlot) {
      ticket->SetAnchoredPosition({0, kTicketSlot * engine::mathf::Clamp01(progress)});
      progress += kTicketSpeed * dt;
    }
    spin.Step(dt);
    SetWheelAngle(spin.angle());
    co_await engine::NextFrame();
  }
  // The wheel rests where it stopped; its whole turns are dropped so that the next spin
  // turns as long as this one.
  SetWheelAngle(std::fmod(spin.angle(), 360.0f));
  for (engine::GameObject* fire : firesObjects) Show(fire, false);
  // Cleared before HandOut, because ShowTickets does not close the canvas while a spin is marked
  // as running.
  spinning_ = false;
  HandOut(pull);
}

void RouletCanvas::HandOut(const LeverPull& pull) {
  GameManagerGod* gm = GameManagerGod::Instance;
  if (gm == nullptr) return;
  PlayEventByPath("event:/SFX/Gameplay/ChestNewItem");
  const RoulettePrize& prize = pull.prize;
  if (prize.charBoxes > 0 || prize.clubBoxes > 0) {
    // Already waiting in the record: a box closed by quitting is offered again by the shop.
    if (prize.charBoxes > 0)
      MakeCharBox();
    else
      MakeClubBox();
    RefreshMenuCounters();
    ShowTickets();
    return;
  }
  const bool coins = prize.coins > 0;
  RefreshMenuCounters();
  // With no point to fly from, ShowTickets follows at once. Otherwise it is left to the flight's
  // callback, since it may close the canvas.
  if (coinsPoint == nullptr) {
    ShowTickets();
    return;
  }
  // The canvas may be gone when the callback runs, so the callback holds a weak handle and tests
  // it.
  engine::Weak<RouletCanvas> self(this);
  FlyToCounter(coins ? Currency::Coin : Currency::Diamond, *coinsPoint,
               coins ? prize.coins : prize.diamonds, 1, [self] {
                 if (self) self->ShowTickets();
               });
}

}  // namespace golf
