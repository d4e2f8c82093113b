#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "economy/economy_content.hpp"

namespace golf {

// What the economy asks of subsystems that are not built on it (analytics, connectivity).
// Each is one narrow function that its subsystem sets for the running game; an empty one is
// skipped, or, where said, the economy does without it.
struct EconomySeams {
  // Analytics: virtual currency spent on an offer, a box or a coin pack.
  std::function<void(PromotionItemType itemType, int32_t price, int32_t amount)> promotionalItem;
  // Analytics: a quest reached its target (isComplete) or a level of it was collected.
  std::function<void(bool isComplete, std::string_view questName, int32_t level)> questEvent;
  // Connectivity: the device reaches the server. Empty: taken as connected.
  std::function<bool()> isConnected;
  // Connectivity: check again now.
  std::function<void()> startConnectivityCheck;
};

// The seams of the running game (empty when it starts; gone with it).
EconomySeams& EconomyHooks();

}  // namespace golf
