/*
 * Packs a level and its thumbnail into the text fields of one record and unpacks them again. The
 * setters encode into the fields, and the getters decode anew on each call, with nothing cached.
 * FromJson runs both getters once before it returns a record, so bad contents are reported at load
 * time.
 */
#include "core/level_editor_file_data.hpp"

#include <fmt/format.h>
#include <sodium.h>

#include "core/level_check.hpp"

namespace golf {

namespace base64 {

std::string Encode(const std::vector<uint8_t>& bytes) {
  constexpr int kVariant = sodium_base64_VARIANT_ORIGINAL;
  // The encoded length counts the closing NUL.
  std::string text(sodium_base64_ENCODED_LEN(bytes.size(), kVariant), '\0');
  sodium_bin2base64(text.data(), text.size(), bytes.data(), bytes.size(), kVariant);
  // Drops the NUL that libsodium wrote: 3 bytes need a buffer of 5, and 4 characters remain.
  text.pop_back();
  return text;
}

std::optional<std::vector<uint8_t>> Decode(std::string_view text) {
  // Shorter than one group: only the empty text is Base64 (and libsodium takes no null
  // output buffer).
  if (text.size() < 4) {
    if (text.empty()) return std::vector<uint8_t>{};
    return std::nullopt;
  }
  // Room for the most the text can hold, 3 bytes per 4 characters; "TWE=" reserves 3 and decodes
  // to 2, hence the resize below.
  std::vector<uint8_t> bytes(text.size() / 4 * 3);
  size_t length = 0;
  // No characters to skip and no end pointer: the whole text must be padded Base64.
  if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length,
                        nullptr, sodium_base64_VARIANT_ORIGINAL) != 0)
    return std::nullopt;
  bytes.resize(length);
  return bytes;
}

}  // namespace base64

bool LevelEditorFileData::SetLevelData(const LevelData& levelData, std::string* error) {
  auto text = levelData.ToJson();
  // On failure levelDataJson keeps its previous text.
  if (!text) {
    if (error != nullptr) *error = std::move(text.error);
    return false;
  }
  levelDataJson = std::move(*text.value);
  return true;
}

void LevelEditorFileData::SetThumbnail(const std::vector<uint8_t>& pngBytes) {
  thumbnailJson = base64::Encode(pngBytes);
}

ParseResult<LevelData> LevelEditorFileData::GetLevelData() const {
  return ReadLevel(levelDataJson);
}

std::optional<std::vector<uint8_t>> LevelEditorFileData::GetThumbnailTexture() const {
  return base64::Decode(thumbnailJson);
}

std::string LevelEditorFileData::ToJson() const {
  // Strings and an integer only: writing cannot fail.
  return json_io::Dump(json_io::WriteValue(*this, json_io::Path()));
}

ParseResult<LevelEditorFileData> LevelEditorFileData::FromJson(std::string_view text) {
  LevelEditorFileData data;
  bool hasLevel = false;
  std::string error;
  const bool read = json_io::ReadObjectText(
      text,
      [&](json_io::Reader& root, const json_io::Path& path) {
        json_io::ReadObject(root, path, [&](std::string_view key, json_io::Reader& value) {
          // Remembers that the key was seen at all, since a missing level would otherwise look
          // like an empty string.
          hasLevel = hasLevel || key == "levelDataJson";
          json_io::ReadField(key, value, path, data);
        });
      },
      error);
  auto record = read ? ParseResult<LevelEditorFileData>::Ok(std::move(data))
                     : ParseResult<LevelEditorFileData>::Fail(std::move(error));
  if (record && !hasLevel)
    return ParseResult<LevelEditorFileData>::Fail("'levelDataJson' is missing");
  if (!record) return record;
  // The level is decoded only to validate it; the record keeps the text exactly as it was read.
  if (auto level = record.value->GetLevelData(); !level) {
    return ParseResult<LevelEditorFileData>::Fail(
        fmt::format("'levelDataJson' is not a level: {}", level.error));
  }
  // An empty or absent thumbnail passes, because empty text decodes to zero bytes.
  if (!record.value->GetThumbnailTexture()) {
    return ParseResult<LevelEditorFileData>::Fail("'thumbnailJson' is not Base64");
  }
  return record;
}

}  // namespace golf
