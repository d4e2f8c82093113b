#pragma once

#include <cstdint>
#include <vector>

#include "core/cloud_records.hpp"
#include "engine/core/instance.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"
#include "engine/ui/ui_factory.hpp"
#include "ranking/leaderboard.hpp"

namespace golf {

// Pays the diamonds of finished rankings the player took part in, one pending ranking at a
// time (a global one before a daily one): asks for the final standings, shows the player's row
// and reward, and pays on confirm. Paying adds the diamonds and drops the pending ranking in one
// save, before the flight: a restart before the confirm shows the reward again, one after it
// never pays it twice.
class RankingRewardPopup : public engine::Component,
                           public engine::SingleInstance<RankingRewardPopup> {
 public:
  // With nothing pending, the check looks again after this long.
  static constexpr double kRecheckSeconds = 15;

  std::vector<engine::Color> colors = RankingRowColors();
  engine::GameObject* panel = nullptr;
  LeaderboardUserItem* userItem = nullptr;
  engine::ui::Text* rewardValueText = nullptr;
  engine::ui::Button* btnConsume = nullptr;
  std::vector<engine::GameObject*> globalInterfaces;
  std::vector<engine::GameObject*> dailyInterfaces;
  engine::ui::RectTransform* diamondImage = nullptr;
  RankingInfo reward;
  int32_t rewardValue = 0;
  bool checking = false;
  bool isGlobal = false;

  void Awake() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Starts a check unless one runs or a popup is open.
  void CheckReward();
  // The confirm button.
  void Consume();

  // The diamonds of `placing` in a reward table: one value per place, the last for every place
  // beyond; 0 with no table or no place.
  static int32_t RewardFor(const std::vector<int32_t>& rewards, int32_t placing);

 private:
  engine::Routine Check();
  engine::Routine Pay();
  bool recheckScheduled_ = false;
  bool paying_ = false;
};

// The popup on a canvas of its own above the main menu, hidden until a reward is due.
RankingRewardPopup& MakeRankingRewardPopup();

}  // namespace golf
