#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/json_fields.hpp"
#include "core/save_data.hpp"

namespace golf {

enum class CharType : int32_t { Tavio = 0, Marela = 1, Gearbolt = 2, Pellan = 3 };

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

  bool operator==(const CharacterData&) const = default;
};

void ReadJson(const json_io::Json& j, std::string_view path, CharacterData& out);

}  // namespace golf
