#pragma once

#include "core/game_manager_god.hpp"
#include "core/game_manager_host.hpp"

namespace golf {

// The running game manager; when none runs yet (the in-game scene opened directly: golf --level,
// golf sim, the editor's entry, tests) the core's host component starts one from the shipped
// content, kept across scene loads. Null when the content cannot be read at all.
GameManagerGod* EnsureGameManager();

// The settings every start of the game uses: the service templates the manager creates.
GameManagerHost::Settings GameServices();

}  // namespace golf
