#include "core/character_data.hpp"

namespace golf {

using json_io::Json;
using json_io::ReadField;

void ReadJson(const Json& j, std::string_view path, CharacterData& out) {
  ReadField(j, path, "name", out.name);
  ReadField(j, path, "id", out.id);
  ReadField(j, path, "rarity", out.rarity);
  int32_t type = static_cast<int32_t>(out.charType);
  ReadField(j, path, "charType", type);
  if (type < 0 || type > static_cast<int32_t>(CharType::Pellan)) {
    json_io::Fail(json_io::Child(path, "charType"), "a character type (0-3)");
  }
  out.charType = static_cast<CharType>(type);
  ReadField(j, path, "characterThumbnail", out.characterThumbnail);
  ReadField(j, path, "characterModel", out.characterModel);
}

}  // namespace golf
