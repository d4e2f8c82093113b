#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>

namespace golf::admin {

// golf-admin levels pending|show|approve|reject: the review of uploaded levels. `dataDir` holds
// the cloud database; thumbnails are written as PNG files into `thumbnails`.
struct LevelReview {
  std::filesystem::path dataDir;
  std::filesystem::path thumbnails;
  std::ostream& out;
  std::ostream& err;
  // `pending` also searches each valid level for a holing line with `golf level check --solve`
  // (the golf program beside this one).
  bool solve = false;
};

int LevelsPending(const LevelReview& r);
int LevelsShow(const LevelReview& r, int world, const std::string& levelId);
int LevelsApprove(const LevelReview& r, int world, const std::string& levelId);
int LevelsReject(const LevelReview& r, int world, const std::string& levelId);

}  // namespace golf::admin
