#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/object.hpp"
#include "engine/core/task.hpp"
#include "online/community_levels.hpp"

namespace engine::ui {
class RectTransform;
class ScrollList;
class Text;
}  // namespace engine::ui

namespace golf {

// The Community world's panel in the explore window: the approved uploads, newest first, a
// page at a time; a row's Play starts its level as a solo level.
class CommunityList : public engine::Component {
 public:
  enum class State { Idle, Waiting, Loading, Offline, Empty, Listed };
  // The planet's picture, also shown on the finish screen of a community level.
  static constexpr const char* kPicture = "art/worlds/community/thumbnail.png";

  engine::ui::ScrollList* list = nullptr;
  engine::ui::Text* stateText = nullptr;
  engine::GameObject* moreButton = nullptr;
  engine::ui::RectTransform* inset = nullptr;  // the list's frame, shortened for More
  std::vector<community::Level> levels;
  int64_t limit = community::kPageSize;

  // Lists the first page again (the list may have changed since it was last shown).
  void Show();
  // One more page, while the last one came back full.
  void More();
  void Play(int index);
  void Update() override;

  State state() const { return state_; }
  // A page is on its way, or the database is not up yet.
  bool busy() const { return task_.has_value() || state_ == State::Waiting; }
  // Listed levels the player has finished on this device.
  int32_t FinishedCount() const;

 private:
  void Load();
  void SetState(State state);
  void BindRow(engine::GameObject& row, int index);
  State state_ = State::Idle;
  std::optional<engine::Task<std::vector<community::Level>>> task_;
  friend void BuildCommunityPanel(engine::GameObject& window, class ExploreGroup& explore);
};

// The panel, in the place of the level grid; hidden until the Community planet is chosen.
void BuildCommunityPanel(engine::GameObject& window, ExploreGroup& explore);

}  // namespace golf
