#include "economy/economy_install.hpp"

#include "core/game_manager_god.hpp"
#include "economy/box_screens.hpp"
#include "economy/customize_group.hpp"
#include "economy/economy_system.hpp"
#include "economy/quest_item.hpp"
#include "economy/shop_canvas.hpp"
#include "engine/anim/animator.hpp"
#include "engine/anim/tween.hpp"
#include "menus/menu_seams.hpp"

namespace golf {

void RegisterEconomy(engine::App& app) {
  app.GetSystem<EconomySystem>();
  // Presses reach the screens inside the frame's pass over the systems, and the screens answer
  // with tweens and animators: their systems must exist before, not be added to the list being
  // walked.
  app.GetSystem<engine::TweenSystem>();
  app.GetSystem<engine::AnimatorSystem>();
  MenuSeams& hooks = MenuHooks();
  hooks.windowBuilders[static_cast<size_t>(WindowType::Shop)] = BuildShopWindow;
  hooks.windowBuilders[static_cast<size_t>(WindowType::Customize)] = BuildCustomizeWindow;
  hooks.buildQuestPanel = BuildQuestPanel;
  hooks.hasQuestCompleted = [] {
    return QuestManager::Instance != nullptr && QuestManager::Instance->HasQuestCompleted();
  };
  // The finish screen counted the box; it waits in the record until it is opened.
  hooks.createCharBox = [] {
    if (GameManagerGod* gm = GameManagerGod::Instance) gm->SavePlayerData();
    MakeCharBox();
  };
  hooks.giveClubFromBox = [](int32_t clubId) { MakeClubBox().SetClubToReceive(clubId); };
}

}  // namespace golf
