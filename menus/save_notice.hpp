#pragma once

#include <deque>

#include "core/storage_notice.hpp"
#include "engine/core/object.hpp"
#include "engine/core/system.hpp"

namespace engine::ui {
class Text;
}

namespace golf {

// Tells the player what the game manager has to say about their saves (a save that failed,
// saved progress kept aside, a settings file started afresh): a band across the top of the
// screen, over every scene, for a few seconds each, that takes no touches.
class SaveNoticeSystem : public engine::System {
 public:
  static constexpr double kShownSeconds = 5;

  SaveNoticeSystem() { updateOrder = -150; }
  void EarlyUpdate() override;

  // The notice on screen now; false when none is.
  bool Showing(StorageNotice* notice = nullptr) const;

 private:
  void Show(StorageNotice notice);

  std::deque<StorageNotice> waiting_;
  engine::Weak<engine::GameObject> band_;
  StorageNotice shown_ = StorageNotice::kSaveFailed;
  double shownFor_ = 0;
};

}  // namespace golf
