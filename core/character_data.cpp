/*
 * Turns the number stored for a character's type into the enum, reporting any number outside 0 to
 * 3.
 */
#include "core/character_data.hpp"

namespace golf {

void ReadValue(json_io::Reader& in, const json_io::Path& path, CharType& out) {
  int32_t type = 0;
  json_io::ReadValue(in, path, type);
  if (type < 0 || type > static_cast<int32_t>(CharType::Pellan))
    json_io::Fail(path, "a character type (0-3)");
  out = static_cast<CharType>(type);
}

}  // namespace golf
