#pragma once

#include <memory>
#include <optional>

#include "economy/economy_content.hpp"
#include "economy/item_rules.hpp"
#include "economy/quest_manager.hpp"
#include "engine/core/app.hpp"
#include "engine/core/system.hpp"

namespace golf {

// The economy of the running game: its tables and the quest manager, loaded as soon as the
// game manager runs (the quests must hear the first level played) and kept for the game.
class EconomySystem : public engine::System {
 public:
  EconomySystem() { updateOrder = -300; }
  void EarlyUpdate() override { Load(); }

  // Null until the game manager runs, or when the tables could not be read (logged once).
  const EconomyContent* Load();
  QuestManager* quests() { return quests_.get(); }

 private:
  bool tried_ = false;
  std::optional<EconomyContent> content_;
  std::unique_ptr<QuestManager> quests_;
};

// The running game's economy tables; null when there are none (see EconomySystem::Load).
const EconomyContent* EconomyTables();
// The game's seeded random numbers as a uniform pick.
Pick GamePick();

}  // namespace golf
