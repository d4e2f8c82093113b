#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/json_fields.hpp"
#include "core/level_data.hpp"

namespace golf {

// One level as the editor stores it on the device and as an upload carries it to the server:
// the level's JSON text, its thumbnail PNG in Base64 and the world it belongs to.
// JSON keys in this order: levelDataJson, thumbnailJson, worldID.
struct LevelEditorFileData {
  std::string levelDataJson;
  std::string thumbnailJson;  // standard Base64 with padding
  int32_t worldID = 0;

  static constexpr auto Fields() {
    using R = LevelEditorFileData;
    return std::tuple{json_io::Field{"levelDataJson", &R::levelDataJson},
                      json_io::Field{"thumbnailJson", &R::thumbnailJson},
                      json_io::Field{"worldID", &R::worldID}};
  }

  // False, with the reason in `error`, when the level has no text (a number is not finite).
  bool SetLevelData(const LevelData& levelData, std::string* error = nullptr);
  void SetThumbnail(const std::vector<uint8_t>& pngBytes);
  // The level read from levelDataJson and checked against the level limits, or why it is not
  // one.
  ParseResult<LevelData> GetLevelData() const;
  // The thumbnail's PNG bytes; none when thumbnailJson is not Base64.
  std::optional<std::vector<uint8_t>> GetThumbnailTexture() const;

  std::string ToJson() const;
  // A file record: a JSON object whose levelDataJson holds a level and whose thumbnailJson is
  // Base64. Anything else fails with the reason.
  static ParseResult<LevelEditorFileData> FromJson(std::string_view text);

  bool operator==(const LevelEditorFileData& o) const { return json_io::SameFields(*this, o); }
};

namespace base64 {
// Standard alphabet with '=' padding.
std::string Encode(const std::vector<uint8_t>& bytes);
// None when the text is not padded standard Base64 (whitespace is not allowed).
std::optional<std::vector<uint8_t>> Decode(std::string_view text);
}  // namespace base64

}  // namespace golf
