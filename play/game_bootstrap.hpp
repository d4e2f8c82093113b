#pragma once

#include <filesystem>
#include <memory>

#include "core/game_manager_god.hpp"
#include "engine/core/object.hpp"

namespace golf {

// Keeps a game manager built from the shipped content alive across scene loads, for runs that
// open the in-game scene directly (golf --level, golf sim, tests) before the menus' own start-up
// exists. Preferences go to the engine's store.
class GameManagerOwner : public engine::Component {
 public:
  explicit GameManagerOwner(std::filesystem::path assetsDir = {});
  ~GameManagerOwner() override;
  void Awake() override;

  GameManagerGod* manager() const { return manager_.get(); }
  // Problems met while reading the content (missing worlds, unreadable levels).
  const std::vector<std::string>& contentProblems() const { return problems_; }

 private:
  class Prefs;
  class Log;
  std::filesystem::path assetsDir_;
  std::unique_ptr<Prefs> prefs_;
  std::unique_ptr<Log> log_;
  std::unique_ptr<GameManagerGod> manager_;
  std::vector<std::string> problems_;
};

// The running game manager; creates one (kept across loads) when none runs. Null when the
// content cannot be read at all.
GameManagerGod* EnsureGameManager();

}  // namespace golf
