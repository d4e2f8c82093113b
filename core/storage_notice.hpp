#pragma once

#include <cstdint>
#include <string_view>

namespace golf {

// What the player is told about their progress on this device. The game manager queues them;
// a screen takes them (GameManagerGod::TakeStorageNotices) and shows each one's term.
enum class StorageNotice : int32_t {
  kSaveFailed,          // the progress could not be stored; the game keeps trying
  kSaveRecovered,       // a save that had failed went through
  kUnreadableSaveKept,  // the saved progress could not be read; it was kept, a new game started
  kPreferencesReset,    // the preferences file was damaged, set aside and started afresh
};

// The localisation term of the notice's text.
constexpr std::string_view NoticeTerm(StorageNotice notice) {
  switch (notice) {
    case StorageNotice::kSaveFailed: return "save_notice_failed";
    case StorageNotice::kSaveRecovered: return "save_notice_recovered";
    case StorageNotice::kUnreadableSaveKept: return "save_notice_unreadable";
    case StorageNotice::kPreferencesReset: return "save_notice_prefs_reset";
  }
  return "save_notice_failed";
}

}  // namespace golf
