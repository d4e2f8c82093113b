#pragma once

#include <optional>

#include "engine/core/app.hpp"
#include "engine/core/scene.hpp"
#include "menus/window_type.hpp"

namespace golf {

// Registers "LoadingScene" and "InitialScene", sets the seams the in-game scene calls for its
// canvas and its finish screens, and extends every in-game canvas with the parts built here.
void RegisterMenuScenes(engine::App& app);

void BuildLoadingScene(engine::Scene& scene);
// On the first scene of a run the game manager is only starting: the menu then goes through
// the loading scene, which waits for the player's data.
void BuildInitialScene(engine::Scene& scene);

// The window a new run's menu opens on: the worlds unless a start option names another.
void SetFirstMenuWindow(std::optional<WindowType> window);
// The window named by its button's title term without "menu_" ("shop", "customize"...).
std::optional<WindowType> WindowNamed(std::string_view name);

// Sets play's seams for the in-game canvas and the finish screens (each only when play has
// none set).
void InstallMenuSeams();
// Starts the game manager, kept across scene loads, when none runs yet. True when it was
// started now.
bool StartGameManager(engine::Scene& scene);

}  // namespace golf
