#pragma once

#include <cstdint>

namespace golf {

// Kinds of local notification. The names are part of preference and localisation keys.
enum class NotificationType : int32_t {
  Ranking = 0,
  PromotionShop = 1,
  Trofy = 2,
  None = 3,
  Teste = 4,
};

}  // namespace golf
