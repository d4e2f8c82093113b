/*
 * Shows storage notices one at a time. Every early update drains the game manager's notices into
 * waiting_, ages the band on screen and, once there is none, opens one for the front of the queue.
 * The band survives scene changes; band_, shown_ and shownFor_ describe it until its time is up.
 */
#include "menus/save_notice.hpp"

#include <string>

#include "core/game_manager_god.hpp"
#include "engine/core/time.hpp"
#include "engine/ui/ui_factory.hpp"

namespace golf {

namespace ui = engine::ui;

void SaveNoticeSystem::EarlyUpdate() {
  if (GameManagerGod* gm = GameManagerGod::Instance) {
    for (StorageNotice notice : gm->TakeStorageNotices()) {
      // A failure that mended itself before it was shown is not worth either notice.
      if (notice == StorageNotice::kSaveRecovered &&
          std::erase(waiting_, StorageNotice::kSaveFailed) > 0)
        continue;
      waiting_.push_back(notice);
    }
  }
  if (band_) {
    // Real time, so a band still goes away while the time scale is 0, as it is under the power-up
    // window.
    shownFor_ += engine::Time::unscaledDeltaTime();
    if (shownFor_ < kShownSeconds) return;
    engine::Destroy(*band_);
    band_.Reset(nullptr);
  }
  if (!waiting_.empty()) {
    const StorageNotice next = waiting_.front();
    waiting_.pop_front();
    Show(next);
  }
}

bool SaveNoticeSystem::Showing(StorageNotice* notice) const {
  if (!band_) return false;
  if (notice != nullptr) *notice = shown_;
  return true;
}

void SaveNoticeSystem::Show(StorageNotice notice) {
  engine::GameObject& root = ui::MakeCanvas("SaveNotice", ui::Layer::kOverlay + 10);
  engine::DontDestroyOnLoad(root);
  ui::Image& panel = ui::MakePanel(root, "Band", ui::Place::Top(190, 250, 60));
  panel.raycastTarget = false;
  ui::TextStyle style = ui::TextStyle::Body().Size(40).Fit(26);
  ui::Text& text = ui::MakeText(panel, "Text", ui::Place::Fill(40, 20, 40, 20),
                                ui::Term(std::string(NoticeTerm(notice))), style);
  text.raycastTarget = false;
  band_.Reset(&root);
  shown_ = notice;
  shownFor_ = 0;
}

}  // namespace golf
