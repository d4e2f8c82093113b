/*
 * Builds and fills the interface pieces of the economy: stat rows, price tags, notices and the
 * flight of a reward to its counter. The Make functions lay out pieces with empty texts and return
 * pointers to their parts, which are filled afterwards, as FillClubStats does for the stat rows.
 * The menu counters belong to InitialSceneManager, so code that touches them first checks that the
 * menu exists.
 */
#include "economy/economy_widgets.hpp"

#include <cmath>

#include <fmt/format.h>

#include "core/game_manager_god.hpp"
#include "core/rarity.hpp"
#include "engine/core/routine.hpp"
#include "engine/platform/localization.hpp"
#include "engine/ui/ui_tween.hpp"
#include "menus/initial_scene_manager.hpp"
#include "menus/menu_audio.hpp"
#include "menus/reward_flight.hpp"

namespace golf {

namespace ui = engine::ui;
using engine::Color;

namespace {

constexpr std::array<Color, 3> kRarityColors = {Color::FromBytes(190, 182, 255),
                                                Color::FromBytes(77, 232, 255),
                                                Color::FromBytes(255, 210, 74)};

// The order must match the indices in StatRange and StatAt, since one row index picks the label,
// the range and the value.
constexpr std::array<const char*, 3> kStatTerms = {"stat_control", "stat_accuracy",
                                                   "stat_guideline"};

const RangeValue& StatRange(const Club& club, size_t i) {
  if (i == 0) return club.forceUpgradeRange;
  if (i == 1) return club.accuracyUpgradeRange;
  return club.guidLineUpgradeRange;
}

float StatAt(const Club& club, size_t i, int32_t level) {
  if (i == 0) return club.Control(level);
  if (i == 1) return club.Accuracy(level);
  return club.GuidLine(level);
}

// Rounds to the nearest whole number, halves away from zero: 12.5 gives "13".
std::string NoDecimals(float value) { return fmt::format("{}", std::lround(value)); }

// Hides itself a moment after it was shown.
class Notice : public engine::Component {
 public:
  ui::Text* text = nullptr;
  Notice() { wantsUpdate = false; }
  void Show(const std::string& term) {
    if (text != nullptr) text->SetTerm(term);
    ui::PopIn(gameObject(), 0.2f, 0.95f);
    // Ends the countdown of the previous notice. Otherwise a notice shown 2 seconds after another
    // would be hidden half a second later by the old routine.
    StopRoutine("Hide");
    StartRoutine(HideLater(), "Hide");
  }

 private:
  engine::Routine HideLater() {
    co_await engine::RealSeconds(2.5);
    ui::FadeOutAndHide(gameObject(), 0.3f);
  }
};

}  // namespace

std::span<const Color> EconomyRarityColors() { return kRarityColors; }

void ShowRarity(ui::Text& text, int32_t rarity) {
  text.SetTerm(std::string(RarityTerm(rarity)));
  text.color = RarityColor(rarity, kRarityColors);
}

std::string StatBase(const RangeValue& range) { return NoDecimals(range.min); }

// The difference is rounded, not its two parts: a minimum of 10.4 and a stat of 12.6 give a base
// of "10" and an extra of "+2".
std::string StatExtra(const RangeValue& range, float stat) {
  // fmt: g++ 12 at -O3 reports a false -Wrestrict overlap in "+" + std::string.
  return fmt::format("+{}", NoDecimals(stat - range.min));
}

ClubStatsPanel MakeClubStatsPanel(ui::Parent parent, std::string name, const ui::Place& place) {
  ClubStatsPanel panel;
  ui::Image& back = ui::MakePanel(parent, std::move(name), place, ui::PanelStyle::Inset);
  panel.group = &back.gameObject();
  // The three rows share the height in `place`, so it must carry a real size: a height of 300 puts
  // them at 0, -100 and -200.
  const float rowHeight = place.size.y / 3;
  for (size_t i = 0; i < panel.rows.size(); ++i) {
    ClubStatsPanel::Row& row = panel.rows[i];
    engine::GameObject& line =
        ui::MakeObject(back, kStatTerms[i],
                       ui::Place::At(ui::Anchor::Top, {0, -rowHeight * static_cast<float>(i)},
                                     {place.size.x - 40, rowHeight}));
    ui::TextStyle label = ui::TextStyle::Body();
    label.font = "bodyBold";
    label.size = 34;
    label.align = ui::TextAlign::MiddleLeft;
    label.wrap = false;
    label.bestFit = true;
    label.minSize = 20;
    row.label =
        &ui::MakeText(line, "Label", ui::Place::At(ui::Anchor::TopLeft, {10, -8}, {300, 50}),
                      ui::Term(kStatTerms[i]), label);
    ui::TextStyle number = ui::TextStyle::Number();
    number.size = 40;
    number.outline = 4;
    number.align = ui::TextAlign::MiddleRight;
    row.base = &ui::MakeText(
        line, "Base", ui::Place::At(ui::Anchor::TopRight, {-250, -8}, {110, 50}), "", number);
    // The same style is changed from one text to the next. The base ends at its right edge and the
    // extra starts at its left, so they read together as "10+2"; the next value keeps the left
    // alignment and adds green.
    number.align = ui::TextAlign::MiddleLeft;
    row.extra = &ui::MakeText(
        line, "Extra", ui::Place::At(ui::Anchor::TopRight, {-130, -8}, {116, 50}), "", number);
    number.color = ui::Theme::kGreen;
    row.next = &ui::MakeText(line, "Next", ui::Place::At(ui::Anchor::TopRight, {-6, -8}, {90, 50}),
                             "", number);
    row.nextArrow =
        &ui::MakeImage(line, "NextArrow", ui::Place::At(ui::Anchor::TopRight, {-98, -16}, {34, 34}),
                       "art/ui/icons/arrow_right.png", ui::Theme::kGreen);
    row.nextArrow->preserveAspect = true;
    row.nextArrow->raycastTarget = false;
    ui::Image& track = ui::MakeImage(
        line, "Track", ui::Place::At(ui::Anchor::BottomLeft, {10, 12}, {place.size.x - 60, 16}));
    track.SetSliced(ui::Theme::kProgressBack, {16, 0, 16, 0}, 0.5f);
    track.raycastTarget = false;
    // Both bars span the whole track, so the part of this one that reaches past the current fill
    // is what the next level would add.
    row.nextBar = &ui::MakeImage(track, "Next", ui::Place::Fill(), {}, ui::Theme::kGreen);
    row.nextBar->SetSliced(ui::Theme::kProgressFill, {16, 0, 16, 0}, 0.5f);
    row.nextBar->color = {0.5f, 1, 0.6f, 0.55f};
    row.nextBar->raycastTarget = false;
    row.bar = &ui::MakeImage(track, "Fill", ui::Place::Fill());
    row.bar->SetSliced(ui::Theme::kProgressFill, {16, 0, 16, 0}, 0.5f);
    row.bar->raycastTarget = false;
  }
  return panel;
}

// Sets the texts, fills and arrow of every row on each call, so a panel can be reused for another
// club or level without leftovers. The tint leaves the next-level parts in their own green.
void FillClubStats(ClubStatsPanel& panel, const Club& club, int32_t level, bool showNext,
                   Color tint) {
  // At the top level there is no next value, and the stats are not asked for a level beyond
  // maxClubLevel.
  const bool canGrow = showNext && level < Club::maxClubLevel;
  for (size_t i = 0; i < panel.rows.size(); ++i) {
    ClubStatsPanel::Row& row = panel.rows[i];
    const RangeValue& range = StatRange(club, i);
    const float stat = StatAt(club, i, level);
    row.label->color = tint;
    row.base->SetText(StatBase(range));
    row.base->color = tint;
    row.extra->SetText(StatExtra(range, stat));
    row.extra->color = tint;
    // Counted from the range minimum, not from the current level: with a minimum of 10, a stat of
    // 14 now and 16 next, the row shows "10", "+4" and "+6".
    row.next->SetText(canGrow ? StatExtra(range, StatAt(club, i, level + 1)) : "");
    row.nextArrow->gameObject().SetActive(canGrow);
    // The bar's scale is 0 to 100, whatever the club's own range: 45 fills 0.45 of it, and
    // anything above 100 shows as full while the texts keep the real number.
    row.bar->fillAmount = engine::mathf::Clamp01(stat / 100);
    row.bar->color = tint;
    row.nextBar->fillAmount =
        canGrow ? engine::mathf::Clamp01(StatAt(club, i, level + 1) / 100) : 0;
  }
}

// The icon is a square as high as the tag and the amount starts 6 units after it, so a height of
// 50 leaves the text from 56 onwards. The icon starts as a coin; a tag for another currency needs
// its sprite changed.
PriceTag MakePriceTag(ui::Parent parent, std::string name, const ui::Place& place, float textSize) {
  PriceTag tag;
  tag.group = &ui::MakeObject(parent, std::move(name), place);
  const float h = place.size.y;
  tag.icon = &ui::MakeImage(*tag.group, "Icon", ui::Place::At(ui::Anchor::Left, {0, 0}, {h, h}),
                            CurrencyIcon(Currency::Coin));
  tag.icon->preserveAspect = true;
  tag.icon->raycastTarget = false;
  ui::TextStyle style = ui::TextStyle::Number();
  style.size = textSize;
  style.outline = 4;
  style.align = ui::TextAlign::MiddleLeft;
  style.bestFit = true;
  style.minSize = 20;
  tag.amount = &ui::MakeText(*tag.group, "Amount", ui::Place::Fill(h + 6, 0, 0, 0), "", style);
  return tag;
}

std::string CurrencyIcon(Currency currency) {
  switch (currency) {
    case Currency::Coin: return "art/ui/icons/coin.png";
    case Currency::Diamond: return "art/ui/icons/diamond.png";
    case Currency::RewardedAd: return "art/economy/video.png";
  }
  // Reached only by a number cast to Currency that matches none of its values.
  return {};
}

std::string TicketsText(int32_t tickets) {
  // Only exactly 1 takes the singular term; 0 uses the plural.
  return std::to_string(tickets) + " " + engine::Loc::Get(tickets == 1 ? "ticket_one" : "ticket");
}

void RefreshMenuCounters() {
  if (InitialSceneManager::Instance != nullptr)
    InitialSceneManager::Instance->UpdateCoinsAndDiamonds();
}

// Call this after the reward has been added to the player's totals, because the counter's starting
// value is worked out backwards from them. `done` runs immediately when no flight can start,
// otherwise from the flight's last callback, so callers may hang their next step on it. Any
// currency other than Coin is treated as diamonds.
void FlyToCounter(Currency currency, ui::RectTransform& from, int32_t amount, float maxOffset,
                  std::function<void()> done) {
  InitialSceneManager* menu = InitialSceneManager::Instance;
  GameManagerGod* gm = GameManagerGod::Instance;
  ui::Text* label = nullptr;
  if (menu != nullptr) label = currency == Currency::Coin ? menu->coinsLabel : menu->diamondsLabel;
  engine::Transform* pill = label != nullptr ? label->transform().parent() : nullptr;
  // The reward flies to the first child of the label's parent, so reordering the children there
  // moves the landing point.
  ui::RectTransform* target =
      pill != nullptr && pill->childCount() > 0
          ? pill->GetChild(0)->gameObject().GetComponent<ui::RectTransform>()
          : nullptr;
  if (gm == nullptr || target == nullptr) {
    RefreshMenuCounters();
    if (done) done();
    return;
  }
  if (CoinsMovimentGroup::Instance == nullptr) MakeRewardFlight(10, true);
  if (CoinsMovimentGroup::Instance->IsShowing()) {
    // A flight is under way and takes no other: the counters show the totals at once, and
    // whoever waits for the end goes on now.
    RefreshMenuCounters();
    if (done) done();
    return;
  }
  const int32_t total = currency == Currency::Coin ? gm->totalCoins() : gm->totalDiamonds();
  // The flight can outlast the menu, so the label is held weakly and checked before each write.
  engine::Weak<ui::Text> shown(label);
  // Takes the counter back to its value before the reward: a total of 500 with 100 just added
  // starts at 400 and counts up from there.
  label->SetText(std::to_string(total - amount));
  CoinsMovimentGroup::Instance->ShowCoins(
      currency == Currency::Coin ? CoinGroupType::Coin : CoinGroupType::Diamond, from, *target,
      maxOffset,
      [shown, total, amount](int32_t, float percentage) {
        if (shown) shown->SetText(std::to_string(CountUpValue(total, amount, percentage)));
      },
      [done = std::move(done)] {
        // Refreshes from the menu instead of the captured `total`, which is out of date if the
        // player's coins or diamonds changed during the flight. The counters are refreshed before
        // `done` runs.
        RefreshMenuCounters();
        if (done) done();
      });
}

engine::GameObject& MakeEconomyCanvas(std::string name, int sortingOrder) {
  return ui::MakeCanvas(std::move(name), sortingOrder);
}

void ShowNotice(const std::string& term) {
  // One notice is built on first use and then reused, so a new message replaces the one on screen.
  // The weak reference turns null when its canvas is destroyed, and the next call builds another.
  thread_local engine::Weak<Notice> shown;
  Notice* notice = shown.get();
  if (notice == nullptr) {
    engine::GameObject& canvas = ui::MakeCanvas("EconomyNotice", ui::Layer::kOverlay - 2);
    ui::Image& pill =
        ui::MakePanel(canvas, "Pill", ui::Place::At(ui::Anchor::Bottom, {0, 330}, {900, 120}),
                      ui::PanelStyle::Pill);
    pill.raycastTarget = false;
    ui::TextStyle style = ui::TextStyle::Body();
    style.font = "bodyBold";
    style.size = 36;
    style.bestFit = true;
    notice = &pill.gameObject().AddComponent<Notice>();
    notice->text = &ui::MakeText(pill, "Text", ui::Place::Fill(40, 10, 40, 10), "", style);
    shown.Reset(notice);
  }
  notice->Show(term);
}

// Results other than these two show nothing, so callers can pass on any outcome, success included.
void NoticeFor(ChangeResult result) {
  if (result == ChangeResult::kNotSaved) ShowNotice("notice_not_saved");
  if (result == ChangeResult::kTooExpensive) {
    ShowNotice("notice_too_expensive");
    PlayMenuSound("backInteraction");
  }
}

}  // namespace golf
