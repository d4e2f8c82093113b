#pragma once

#include <array>
#include <functional>
#include <span>
#include <string>

#include "core/club.hpp"
#include "economy/record_change.hpp"
#include "engine/core/object.hpp"
#include "engine/ui/ui_factory.hpp"

namespace golf {

// Pieces the economy screens share, so that they look and behave alike.

// Rarity colours of these screens: common, uncommon, rare.
std::span<const engine::Color> EconomyRarityColors();
// Shows the localised rarity name in its colour.
void ShowRarity(engine::ui::Text& text, int32_t rarity);

// A club's three stats: the range's minimum, "+" what the level adds, and, for an upgrade,
// what the next level adds.
struct ClubStatsPanel {
  struct Row {
    engine::ui::Text* label = nullptr;
    engine::ui::Text* base = nullptr;
    engine::ui::Text* extra = nullptr;
    engine::ui::Text* next = nullptr;
    engine::ui::Image* nextArrow = nullptr;
    engine::ui::Image* bar = nullptr;      // the stat on the 0-100 scale
    engine::ui::Image* nextBar = nullptr;  // the same after the upgrade
  };
  engine::GameObject* group = nullptr;
  std::array<Row, 3> rows{};  // control, accuracy, guide line
};
ClubStatsPanel MakeClubStatsPanel(engine::ui::Parent parent, std::string name,
                                  const engine::ui::Place& place);
// The stat texts of `club` at `level`, coloured `tint`; with `showNext` the gain of the next
// level beside them.
void FillClubStats(ClubStatsPanel& panel, const Club& club, int32_t level, bool showNext,
                   engine::Color tint);
// "50" and "+10" for a stat of 60 on a range from 50: both without decimals.
std::string StatBase(const RangeValue& range);
std::string StatExtra(const RangeValue& range, float stat);

// An amount with the icon of its currency on its left.
struct PriceTag {
  engine::GameObject* group = nullptr;
  engine::ui::Image* icon = nullptr;
  engine::ui::Text* amount = nullptr;
};
PriceTag MakePriceTag(engine::ui::Parent parent, std::string name, const engine::ui::Place& place,
                      float textSize = 44);
std::string CurrencyIcon(Currency currency);

// "2 tickets", "1 ticket".
std::string TicketsText(int32_t tickets);

// The main menu's counters show the record's coins and diamonds again.
void RefreshMenuCounters();
// Flies `amount`, already in the record, from `from` into the menu's counter of `currency`,
// which counts up as the icons land; `done` runs at the end (at once without a menu).
void FlyToCounter(Currency currency, engine::ui::RectTransform& from, int32_t amount,
                  float maxOffset, std::function<void()> done = {});

// A short line at the bottom of the screen ("the purchase could not be saved").
void ShowNotice(const std::string& term);
// The notice for a purchase that did not land, when it says anything.
void NoticeFor(ChangeResult result);

// A full-screen layer above the menu for boxes and item screens.
engine::GameObject& MakeEconomyCanvas(std::string name, int sortingOrder);

}  // namespace golf
