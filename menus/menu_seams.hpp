#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

#include "menus/window_type.hpp"

namespace engine {
class GameObject;
}

namespace golf {

// What the menus ask of subsystems built after them. Each is one narrow function that its
// subsystem sets for the running game; an empty one is skipped (or, where said, the menus do
// without it).
struct MenuSeams {
  // Database layer: a user record is being created (the loading scene waits for it). Empty:
  // no creation is under way.
  std::function<bool()> creatingUser;
  // Ranking rewards: checks for rewards due and shows them.
  std::function<void()> checkRankingReward;
  // Quests: whether a quest is complete and waiting to be claimed.
  std::function<bool()> hasQuestCompleted;
  // Review prompt: opens the rate popup when its rules allow.
  std::function<void()> tryOpenRatePopup;
  // Ads: a rewarded ad of `placement` is ready; show it and call `onReward` if it pays.
  std::function<bool(std::string_view placement)> rewardedAdAvailable;
  std::function<void(std::string_view placement, std::function<void()> onReward)> showRewardedAd;
  // Ads: the app came back from the background.
  std::function<void()> clearShowedAds;
  // Characters: the character box that a rewarded ad pays, created on the finish screen.
  std::function<void()> createCharBox;
  // Club boxes: the tutorial's first box, which gives club `clubId` (owned and saved when it is
  // opened). Empty: the club is given without a box screen.
  std::function<void(int32_t clubId)> giveClubFromBox;

  // Screens of later subsystems: builds the content of a main-menu window into `window`,
  // indexed by window type. Empty: the window is a frame with its title and a line about it.
  std::array<std::function<void(engine::GameObject& window)>, kWindowCount> windowBuilders;
  // Quests: fills the explore window's quest panel with its rows. Empty: a line about quests.
  std::function<void(engine::GameObject& panel)> buildQuestPanel;

  // Analytics (a completed level is reported by play: PlaySeams::analyticsLevelComplete).
  std::function<void(std::string_view powerup, int32_t amount, int32_t cost, int32_t level)>
      analyticsBuyPowerUp;
  std::function<void(std::string_view placement)> analyticsWatchReward;
};

// The seams of the running game (empty when it starts; gone with it).
MenuSeams& MenuHooks();

}  // namespace golf
