#include "ranking/ranking_install.hpp"

#include "menus/menu_seams.hpp"
#include "menus/window_type.hpp"
#include "ranking/leaderboard.hpp"
#include "ranking/ranking_manager.hpp"
#include "ranking/ranking_reward_popup.hpp"

namespace golf {

void RegisterRanking(engine::App& app) {
  app.GetSystem<RankingManager>().Initialize();
  MenuHooks().windowBuilders[static_cast<size_t>(WindowType::Leaderboards)] =
      BuildLeaderboardWindow;
  // The main menu asks at its start once the player knows battles.
  MenuHooks().checkRankingReward = [] {
    RankingRewardPopup* popup = RankingRewardPopup::Instance;
    if (popup == nullptr) popup = &MakeRankingRewardPopup();
    popup->CheckReward();
  };
}

}  // namespace golf
