#pragma once

#include <cstdint>
#include <string>
#include <tuple>

#include "core/json_fields.hpp"

namespace golf {

// The opponent of the next battle, as the lobby shows it and the in-game scene reads it.
struct OponentData {
  std::string name;
  int32_t charType = 0;  // character index
  int32_t battleMedals = 0;
  int32_t botLevel = 0;
  bool isaBot = false;  // drives the path bot (versus/ball_ai.hpp) instead of a recording

  static constexpr auto Fields() {
    using R = OponentData;
    using json_io::Field;
    return std::tuple{Field{"name", &R::name}, Field{"charType", &R::charType},
                      Field{"battleMedals", &R::battleMedals}, Field{"botLevel", &R::botLevel},
                      Field{"isaBot", &R::isaBot}};
  }
  bool operator==(const OponentData& o) const { return json_io::SameFields(*this, o); }
};

}  // namespace golf
