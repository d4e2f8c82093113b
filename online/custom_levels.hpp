#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace golf {

// Uploaded levels. Each upload is stored twice: the author's copy
// ("UsersLevels"/{author}/"Levels"/{levelID}: "UserID", "CreatedAt", "LevelData") and the world's
// listing ("CustomLevelsInfo"/"World_"{n}/"Levels"/{levelID}: "UserID", and "Review", which the
// operators' review moves from "pending" to "approved" or "rejected"; every upload makes it
// "pending" again). Approved levels are copied to "CommunityLevels"/{levelID}, which the
// Community world lists (online/community_levels.hpp).
namespace custom_levels {

// The author id of uploads from a development build.
inline constexpr const char* kDevUser = "DevUser";
// The largest upload (the level file with its thumbnail) the game sends.
inline constexpr size_t kMaxUploadBytes = 256 * 1024;

inline constexpr const char* kReviewPending = "pending";
inline constexpr const char* kReviewApproved = "approved";
inline constexpr const char* kReviewRejected = "rejected";

inline std::string WorldDocument(int32_t worldID) {
  return "CustomLevelsInfo/World_" + std::to_string(worldID);
}
inline std::string AuthorLevel(std::string_view author, std::string_view levelID) {
  return "UsersLevels/" + std::string(author) + "/Levels/" + std::string(levelID);
}
inline std::string ListingLevel(int32_t worldID, std::string_view levelID) {
  return WorldDocument(worldID) + "/Levels/" + std::string(levelID);
}
inline std::string CommunityLevel(std::string_view levelID) {
  return "CommunityLevels/" + std::string(levelID);
}

}  // namespace custom_levels
}  // namespace golf
