/*
 * Loads the economy tables once, builds the quest manager from them and hands both out for the
 * rest of the game. EconomyTables goes through Load too, so the first caller triggers the reading.
 */
#include "economy/economy_system.hpp"

#include "core/game_manager_god.hpp"
#include "economy/economy_seams.hpp"
#include "engine/platform/log.hpp"
#include "engine/platform/random.hpp"

namespace golf {

const EconomyContent* EconomySystem::Load() {
  if (content_) return &*content_;
  GameManagerGod* gm = GameManagerGod::Instance;
  if (tried_ || gm == nullptr) return nullptr;
  // Set only once the game manager exists, so earlier frames do not use up the single attempt.
  tried_ = true;
  auto loaded = LoadEconomyContent(engine::App::Get().assetsDir(),
                                   {gm->clubs.size(), gm->charactersData.size()});
  if (!loaded) {
    engine::Log::Error("The shop, the boxes and the quests are closed: {}", loaded.error);
    return nullptr;
  }
  content_ = std::move(*loaded.value);
  quests_ = std::make_unique<QuestManager>(
      content_->quests, [](bool isComplete, const std::string& title, int32_t level) {
        // Looked up at each event, so a hook set after loading is still called.
        if (EconomyHooks().questEvent) EconomyHooks().questEvent(isComplete, title, level);
      });
  return &*content_;
}

const EconomyContent* EconomyTables() {
  engine::App* app = engine::App::Current();
  if (app == nullptr) return nullptr;
  EconomySystem* system = app->FindSystem<EconomySystem>();
  return system != nullptr ? system->Load() : nullptr;
}

Pick GamePick() {
  return [](int32_t n) { return engine::Rng::Range(0, n); };
}

}  // namespace golf
