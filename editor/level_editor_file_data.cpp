/*
 * Holds a level and its thumbnail as text, the level as JSON nested in a string and the picture as
 * Base64, and moves both through an outer JSON record. The setters encode and the getters decode
 * again on each call, so no decoded copy is kept. FromJson runs both getters once before it
 * returns a record, so a bad level or picture is reported there rather than when it is first used.
 */
#include "editor/level_editor_file_data.hpp"

#include <array>

#include <fmt/format.h>

namespace golf {

namespace base64 {
namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int ValueOf(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}
}  // namespace

// Each three bytes become four characters of six bits; missing bytes at the end count as zero bits
// and their characters become '='. The single byte 0x4D makes the group 0x4D0000, whose top
// indices are 19 and 16, so the result is "TQ==". Empty input gives an empty string.
std::string Encode(const std::vector<uint8_t>& bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const size_t left = bytes.size() - i;
    uint32_t group = uint32_t{bytes[i]} << 16;
    if (left > 1) group |= uint32_t{bytes[i + 1]} << 8;
    if (left > 2) group |= uint32_t{bytes[i + 2]};
    out += kAlphabet[(group >> 18) & 0x3F];
    out += kAlphabet[(group >> 12) & 0x3F];
    out += left > 1 ? kAlphabet[(group >> 6) & 0x3F] : '=';
    out += left > 2 ? kAlphabet[group & 0x3F] : '=';
  }
  return out;
}

std::optional<std::vector<uint8_t>> Decode(std::string_view text) {
  // Empty text passes this test and skips the loop, so a record without a picture decodes to zero
  // bytes instead of failing.
  if (text.size() % 4 != 0) return std::nullopt;
  std::vector<uint8_t> out;
  out.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    std::array<int, 4> v{};
    int padding = 0;
    for (size_t k = 0; k < 4; ++k) {
      const char c = text[i + k];
      // Padding is accepted only as the third or fourth character of the last group. Anywhere else
      // '=' goes on to ValueOf, which returns -1 for it, and the text is refused.
      if (c == '=' && last && k >= 2) {
        ++padding;
        v[k] = 0;
        continue;
      }
      if (padding > 0) return std::nullopt;  // data after padding
      v[k] = ValueOf(c);
      if (v[k] < 0) return std::nullopt;
    }
    const uint32_t group =
        uint32_t(v[0]) << 18 | uint32_t(v[1]) << 12 | uint32_t(v[2]) << 6 | uint32_t(v[3]);
    // Each padding character stands for one byte that was not there: "TQ==" has two and gives back
    // just 0x4D, "TWE=" has one and gives two bytes.
    out.push_back(static_cast<uint8_t>(group >> 16));
    if (padding < 2) out.push_back(static_cast<uint8_t>(group >> 8));
    if (padding < 1) out.push_back(static_cast<uint8_t>(group));
  }
  return out;
}
}  // namespace base64

void LevelEditorFileData::SetLevelData(const LevelData& levelData) {
  levelDataJson = levelData.ToJson();
}

void LevelEditorFileData::SetThumbnail(const std::vector<uint8_t>& pngBytes) {
  thumbnailJson = base64::Encode(pngBytes);
}

ParseResult<LevelData> LevelEditorFileData::GetLevelData() const {
  return LevelData::FromJson(levelDataJson);
}

std::optional<std::vector<uint8_t>> LevelEditorFileData::GetThumbnailTexture() const {
  return base64::Decode(thumbnailJson);
}

std::string LevelEditorFileData::ToJson() const {
  json_io::OrderedJson j = json_io::OrderedJson::object();
  j["levelDataJson"] = levelDataJson;
  j["thumbnailJson"] = thumbnailJson;
  j["worldID"] = worldID;
  return json_io::Dump(j);
}

ParseResult<LevelEditorFileData> LevelEditorFileData::FromJson(std::string_view text) {
  auto record = json_io::ParseText<LevelEditorFileData>(text, [](const json_io::Json& j) {
    if (!j.contains("levelDataJson")) throw json_io::ReadError("'levelDataJson' is missing");
    LevelEditorFileData data;
    json_io::ReadField(j, "", "levelDataJson", data.levelDataJson);
    json_io::ReadField(j, "", "thumbnailJson", data.thumbnailJson);
    json_io::ReadField(j, "", "worldID", data.worldID);
    return data;
  });
  if (!record) return record;
  // The outer JSON can be sound while the nested level text is not, so the level is parsed here
  // just for its error, and the result is dropped.
  if (auto level = record.value->GetLevelData(); !level) {
    return ParseResult<LevelEditorFileData>::Fail(
        fmt::format("'levelDataJson' is not a level: {}", level.error));
  }
  if (!record.value->GetThumbnailTexture()) {
    return ParseResult<LevelEditorFileData>::Fail("'thumbnailJson' is not Base64");
  }
  return record;
}

}  // namespace golf
