#pragma once

#include <string>

#include "engine/ui/ui_factory.hpp"

namespace golf {

// Small pieces the menu screens share, so that they look alike.

// A dark pill with an icon on the left and a number (coins, diamonds).
struct CounterPill {
  engine::GameObject* group = nullptr;
  engine::ui::Image* icon = nullptr;
  engine::ui::Text* value = nullptr;
};
CounterPill MakeCounterPill(engine::ui::Parent parent, std::string name,
                            const engine::ui::Place& place, std::string icon);

// A title on a ribbon.
engine::ui::Text& MakeRibbonTitle(engine::ui::Parent parent, std::string name,
                                  const engine::ui::Place& place, const engine::ui::Label& text);

// Sets a wrapping text's rectangle to the least width up to `width` that keeps the number of
// lines it has at `width`, so that the lines come out even instead of leaving a word alone on
// the last one.
void BalanceLines(engine::ui::Text& text, float width);

// Runs `build` as one build: Awake and OnEnable of what it creates wait until it returns, so
// components see the references set after them.
void BuildAsOne(const std::function<void()>& build);

// The game's palette for screens built here.
namespace MenuColors {
constexpr engine::Color kGoalNow = engine::Color::FromBytes(120, 255, 150);
constexpr engine::Color kGoalMissed = engine::Color::FromBytes(118, 108, 168);
constexpr engine::Color kGoalBefore = engine::Color::FromBytes(120, 190, 255);
constexpr engine::Color kInk = engine::Color::FromBytes(20, 12, 56);
}  // namespace MenuColors

}  // namespace golf
