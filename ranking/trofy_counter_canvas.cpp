/*
 * Shows the progress towards the next wheel ticket and refreshes it each time the component is
 * enabled. Check sets the bar and the button, lets ShowReceiveTrofy bring in one trophy if a
 * battle left any, and then keeps the pause line up to date. The numbers come from GameManagerGod,
 * and battleTrofysToReceive tells whether an arrival is still to be shown. Disabling stops the
 * routines, so the next opening starts again from the current numbers.
 */
#include "ranking/trofy_counter_canvas.hpp"

#include <algorithm>
#include <chrono>
#include <memory>

#include "core/game_manager_god.hpp"
#include "economy/economy_system.hpp"
#include "economy/roulet_canvas.hpp"
#include "engine/platform/localization.hpp"
#include "engine/ui/text.hpp"
#include "menus/menu_widgets.hpp"
#include "menus/reward_flight.hpp"
#include "online/connectivity.hpp"
#include "services/ads/ads_manager.hpp"

namespace golf {

namespace ui = engine::ui;
using engine::Color;
using ui::Anchor;
using ui::Place;

namespace {

// The text is changed byte by byte as UTF-8. Á, stored as C3 81, becomes á, C3 A1, by adding 0x20
// to the second byte.
std::string Lower(std::string text) {
  // The unit terms are capitalised for headings; here they follow a number. ASCII and the
  // two-byte Latin capitals of Portuguese (À-Þ) are lowered.
  for (size_t i = 0; i < text.size(); ++i) {
    // Plain char may be signed, in which case a byte such as 0xC3 would be negative and the
    // comparison below would never match.
    auto c = static_cast<unsigned char>(text[i]);
    if (c >= 'A' && c <= 'Z') {
      text[i] = static_cast<char>(c + 32);
    } else if (c == 0xC3 && i + 1 < text.size()) {
      auto n = static_cast<unsigned char>(text[i + 1]);
      // In this range 0x97 is the multiplication sign, which has no lower case. The upper limit
      // 0x9E leaves out ß, which is lower case already.
      if (n >= 0x80 && n <= 0x9E && n != 0x97) text[i + 1] = static_cast<char>(n + 0x20);
      // The second byte belongs to the letter just handled, so the loop steps over it.
      ++i;
    }
  }
  return text;
}

}  // namespace

// Units are cut down, not rounded: 2 h 59 min reads as 2 hours, 59 min 30 s as 59 minutes, and 45
// s as 45 seconds. A span already past is raised to zero and reads as 0 seconds, still counting
// down.
std::string TrofyCounterCanvas::PauseText(Ticks span, bool* countsDown) {
  using namespace std::chrono;
  span = std::max(span, Ticks::zero());
  const auto h = duration_cast<hours>(span).count();
  const auto m = duration_cast<minutes>(span).count();
  const auto s = duration_cast<seconds>(span).count();
  std::string number, unit;
  if (h > 0) {
    number = std::to_string(h);
    unit = "hours";
  } else if (m % 60 > 0) {
    // This is the total of minutes, but the branch is reached only with no full hour, so it is
    // below 60.
    number = std::to_string(m);
    unit = "minutes";
  } else {
    number = std::to_string(s);
    unit = "seconds";
  }
  if (countsDown != nullptr) *countsDown = h == 0;
  return engine::Loc::Get("newTrofy") + " " + number + " " + Lower(engine::Loc::Get(unit));
}

void TrofyCounterCanvas::OnEnable() { StartRoutine(Check(), "Check"); }

void TrofyCounterCanvas::OnDisable() { StopAllRoutines(); }

void TrofyCounterCanvas::ShowProgress(int32_t trofys, int32_t price) {
  // Check passes the total minus one while a trophy is due, so the lower bound keeps the count
  // from going below 0.
  trofys = std::clamp(trofys, 0, 1'000'000'000);
  // A price of 0 gives an empty bar instead of a division by zero. 3 of 5 fills 0.6; with 7 of 5
  // the bar stops at full while the text still says 7/5.
  const float fill =
      price > 0 ? std::clamp(static_cast<float>(trofys) / static_cast<float>(price), 0.0f, 1.0f)
                : 0.0f;
  if (progressBar != nullptr) progressBar->SetValueImmediate(fill);
  if (ticketCount != nullptr)
    ticketCount->SetText(std::to_string(trofys) + "/" + std::to_string(price));
}

engine::Routine TrofyCounterCanvas::Check() {
  GameManagerGod* gm = GameManagerGod::Instance;
  if (gm == nullptr) co_return;
  if (pauseText != nullptr) pauseText->SetText("");
  const int32_t price = gm->TicketPrice();
  if (button != nullptr) button->gameObject().SetActive(gm->HasTicket());
  if (gm->battleTrofysToReceive > 0) {
    // The total already includes the trophy that is about to fly in, so one less is shown until it
    // lands. With a price of 2 and a total of 2, the bar starts at 1/2.
    ShowProgress(gm->TotalTrofy() - 1, price);
    // When the arriving trophy is the one that completes the ticket, the button stays hidden until
    // the landing shows it.
    if (price == gm->TotalTrofy() && button != nullptr) button->gameObject().SetActive(false);
    co_await ShowReceiveTrofy();
  } else {
    ShowProgress(gm->TotalTrofy(), price);
  }
  co_await engine::Until([] { return Connectivity::Instance().IsConnected; });
  for (;;) {
    if (gm->ReceivingTrofys()) {
      if (pauseText != nullptr) pauseText->SetText("");
      co_return;
    }
    bool countsDown = false;
    const std::string text = PauseText(gm->TimeRemainToStartReceiveTrofys(), &countsDown);
    if (pauseText != nullptr) pauseText->SetText(text);
    // With an hour or more left the line is written once and the routine ends; the next enabling
    // writes it anew.
    if (!countsDown) co_return;
    co_await engine::RealSeconds(kCountdownStep);
  }
}

engine::Routine TrofyCounterCanvas::ShowReceiveTrofy() {
  // An advert shown on the way back to the menu would hide the flight; once it closes, the
  // medals' flight, started in the same frame, goes first.
  co_await engine::While(
      [] { return AdsManager::Instance != nullptr && AdsManager::Instance->adOpen(); });
  co_await engine::NextFrame();
  co_await engine::Until([] {
    return CoinsMovimentGroup::Instance == nullptr || !CoinsMovimentGroup::Instance->IsShowing();
  });
  GameManagerGod* gm = GameManagerGod::Instance;
  if (gm == nullptr) co_return;
  // The first ticket takes 2 trophies, each later one 5.
  const int32_t max = gm->playerData.ticketsUsed == 0 ? 2 : 5;
  // The trophy is taken off before it flies, so a flight cut short is not repeated at the next
  // opening. If the routine is stopped during the waits above, the trophy is still due.
  gm->battleTrofysToReceive -= 1;
  // The landing reads the total afresh and sets the display from it, so running it more than once
  // gives the same result.
  auto land = [this, max] {
    GameManagerGod* g = GameManagerGod::Instance;
    if (g == nullptr) return;
    ShowProgress(g->TotalTrofy(), max);
    if (button != nullptr && g->TotalTrofy() == max) button->gameObject().SetActive(true);
  };
  CoinsMovimentGroup* flight = CoinsMovimentGroup::Instance;
  if (flight == nullptr) flight = &MakeRewardFlight(10, false);
  // Without both end points there is nothing to fly between, so the landing is shown at once.
  if (pointToInstantiateTrofy == nullptr || trofyImagePoint == nullptr) {
    land();
    co_return;
  }
  // The flight may end after this routine was stopped: it owns its flag.
  auto landed = std::make_shared<bool>(false);
  flight->ShowOneCoin(
      CoinGroupType::Trofy, *pointToInstantiateTrofy, *trofyImagePoint, 1,
      [land](int32_t, float) { land(); }, [landed] { *landed = true; });
  // Plain pointers in the closure: g++ 12 may destroy a closure in a co_await twice.
  const bool* done = landed.get();
  // The wait also ends when the flight is no longer showing, so a missing end callback cannot hold
  // up Check. The flag stays alive because this coroutine keeps its own share of it.
  co_await engine::Until([done, flight] { return *done || !flight->IsShowing(); });
}

void TrofyCounterCanvas::OpenRoulet() {
  GameManagerGod* gm = GameManagerGod::Instance;
  if (gm == nullptr) return;
  const EconomyContent* tables = EconomyTables();
  // The tables are required only to build the wheel. With a canvas already set, missing tables
  // just mean that kFirstSpinSlice is used.
  if (rouletCanvas == nullptr) {
    if (tables == nullptr) return;
    rouletCanvas = &MakeRouletCanvas(tables->roulette);
  }
  const int32_t first = tables != nullptr ? tables->roulette.firstSpinSlice : kFirstSpinSlice;
  // Only a player who has not used a ticket yet gets the fixed slice; after that -1 is passed in
  // its place.
  rouletCanvas->OpenRoulet(gm->playerData.ticketsUsed == 0 ? first : -1);
}

TrofyCounterCanvas& MakeTrofyCounter(ui::Parent parent, const ui::Place& place) {
  TrofyCounterCanvas* made = nullptr;
  BuildAsOne([&] {
    // A band about 170 tall: the trophy, then the caption, the bar with its count and the pause
    // line one under the other, then the wheel button.
    ui::Image& back = ui::MakePanel(parent, "TrofyCounter", place, ui::PanelStyle::Inset);
    auto& counter = back.gameObject().AddComponent<TrofyCounterCanvas>();
    made = &counter;
    ui::Image& trophy = ui::MakeImage(back, "Trophy", Place::At(Anchor::Left, {22, 0}, {116, 116}),
                                      "art/ui/icons/trophy.png");
    trophy.preserveAspect = true;
    trophy.raycastTarget = false;
    counter.trofyImagePoint = trophy.gameObject().GetComponent<ui::RectTransform>();
    // The flight starts and lands at the trophy icon unless another starting point is set
    // afterwards.
    counter.pointToInstantiateTrofy = counter.trofyImagePoint;
    ui::TextStyle caption = ui::TextStyle::Caption().Size(30).Align(ui::TextAlign::MiddleLeft);
    caption.color = ui::Theme::kTextSoft;
    ui::MakeText(back, "Caption", Place::Fill(160, 10, 240, 118), ui::Term("trofy_counter_caption"),
                 caption);
    counter.progressBar = &ui::MakeProgressBar(back, "Progress", Place::Fill(160, 60, 240, 60), 0);
    counter.ticketCount = &ui::MakeText(back, "Count", Place::Fill(160, 60, 240, 60), "0/2",
                                        ui::TextStyle::Number().Size(36).Tint(Color::White()));
    ui::TextStyle pause = ui::TextStyle::Caption().Size(28).Align(ui::TextAlign::MiddleLeft);
    pause.color = ui::Theme::kGold;
    counter.pauseText = &ui::MakeText(back, "Pause", Place::Fill(160, 116, 240, 10), "", pause);
    counter.button =
        &ui::MakeIconButton(back, "RouletteButton", Place::At(Anchor::Right, {-22, 0}, {196, 126}),
                            "art/ui/icons/ticket.png", ui::ButtonStyle::Orange);
    TrofyCounterCanvas* self = &counter;
    counter.button->onClick.AddListener([self] { self->OpenRoulet(); });
    // The button stays hidden until Check finds a ticket or a landing trophy completes one.
    counter.button->gameObject().SetActive(false);
  });
  return *made;
}

}  // namespace golf
