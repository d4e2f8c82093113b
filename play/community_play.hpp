#pragma once

#include <cstdint>
#include <memory>

#include "core/level_data.hpp"
#include "engine/core/app.hpp"

namespace golf {

// The Community world level the explore window hands to the in-game scene: while set, explore
// mode plays it instead of the current world's levels. The menu clears it when it returns.
// Kept per running game, like the other hand-over values.
struct CommunityPlay {
  std::shared_ptr<const LevelData> level;
  int32_t returnWorld = -1;  // the world the explore window showed before it
};
inline std::shared_ptr<const LevelData>& CommunityLevelToPlay() {
  return engine::App::Get().Context<CommunityPlay>().level;
}
inline int32_t& CommunityReturnWorld() {
  return engine::App::Get().Context<CommunityPlay>().returnWorld;
}

}  // namespace golf
