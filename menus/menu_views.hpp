#pragma once

#include "engine/core/object.hpp"
#include "engine/core/scene.hpp"
#include "menus/window_type.hpp"

namespace golf {

class ExploreGroup;
class InitialSceneManager;

// Layouts of the menu screens, built into the scene being loaded.

// The explore window's content inside `window` (which receives the ExploreGroup).
ExploreGroup& BuildExploreWindow(engine::GameObject& window);
// A window whose contents come with a later screen: its title and a line about it.
void BuildPlaceholderWindow(engine::GameObject& window, WindowType type);
// The main menu: counters, the six windows, the bar of menu buttons, the blocking overlay.
InitialSceneManager& BuildMainMenu(engine::Scene& scene);
// The loading screen, with one of the tips below (a term each) under its spinner, at most
// kLoadingTipWidth wide.
void BuildLoadingScreen(engine::Scene& scene);
inline constexpr const char* kLoadingTips[] = {"loading_tip_0", "loading_tip_1", "loading_tip_2",
                                               "loading_tip_3"};
inline constexpr float kLoadingTipWidth = 860;

}  // namespace golf
