#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/game_content.hpp"
#include "core/game_manager_god.hpp"

namespace golf::sim {

// The game's content as golf sim plays it. The texts of every world are read once for all the
// attempts of a process; of each level only its place in play order and its id, name, par and
// stroke limit are read, and the whole level only when it is played (then kept for the next
// attempt at it).
class SimContent {
 public:
  explicit SimContent(std::filesystem::path assetsDir);
  ~SimContent();
  SimContent(const SimContent&) = delete;
  SimContent& operator=(const SimContent&) = delete;

  // What the game manager starts from: worlds (in the game's order), clubs, characters and the
  // new player's record, with no level text for it to read.
  std::shared_ptr<const GameContent> base();

  // A level of the solo worlds or of the versus worlds, by world and index in play order.
  struct Place {
    bool versus = false;
    int32_t world = 0;
    int32_t index = 0;
  };

  // Gives every world of `gm` its list of levels in play order: the level at `played` whole,
  // every other one as its header record (name, id, order, difficulty, par, stroke limit).
  // Why the played level cannot be read, or empty; a place past the end is left for the caller
  // to report.
  std::string InstallLevels(GameManagerGod& gm, const std::optional<Place>& played);

 private:
  struct Catalogue;
  std::filesystem::path assetsDir_;
  std::unique_ptr<Catalogue> catalogue_;
};

}  // namespace golf::sim
