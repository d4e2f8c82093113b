#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>

#include "core/json_fields.hpp"
#include "core/save_data.hpp"

namespace golf {

enum class CharType : int32_t { Tavio = 0, Marela = 1, Gearbolt = 2, Pellan = 3 };
// Stored as its number; a number that names no type is refused.
void ReadValue(json_io::Reader& in, const json_io::Path& path, CharType& out);

struct CharacterData {
  std::string name;  // localisation term; the description's term is name + "_desc"
  int32_t id = 0;    // equals the character's index in the character table
  int32_t rarity = 0;
  CharType charType = CharType::Tavio;
  std::string characterThumbnail;
  std::string characterModel;  // template of the figure

  std::string DescriptionTerm() const { return name + "_desc"; }
  bool unlocked(const SaveData& save) const { return save.CharacterIsUnlocked(id); }
  void SetUnlocked(SaveData& save) const { save.SetCharacterUnlocked(id); }

  // Read from the game settings file; never written.
  static constexpr auto Fields() {
    using R = CharacterData;
    using json_io::Field;
    return std::tuple{Field{"name", &R::name},
                      Field{"id", &R::id},
                      Field{"rarity", &R::rarity},
                      Field{"charType", &R::charType},
                      Field{"characterThumbnail", &R::characterThumbnail},
                      Field{"characterModel", &R::characterModel}};
  }
  bool operator==(const CharacterData& o) const { return json_io::SameFields(*this, o); }
};

}  // namespace golf
