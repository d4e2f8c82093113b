#pragma once

#include <cstdint>

#include "engine/core/object.hpp"

namespace engine::ui {
class Text;
}

namespace golf {

// The alert that operators set per app build (the "Versions" document): a translated message,
// a close button unless the build is blocked, and a button to the store page. It shows what
// the database layer's version check last applied and redraws when that changes.
// One per game, above every screen.
class VersionAlertPanel : public engine::Component {
 public:
  engine::GameObject* panel = nullptr;
  engine::GameObject* closeButton = nullptr;
  engine::GameObject* updateButton = nullptr;
  engine::ui::Text* description = nullptr;

  void Start() override { Refresh(); }
  void Update() override { Refresh(); }

 private:
  void Refresh();
  uint64_t shownRevision_ = 0;
  bool applied_ = false;
};

// The panel of the running game, made on first use on a canvas kept across scene loads and
// drawn above every screen: a blocked build stays blocked in the menus and in play alike.
VersionAlertPanel& EnsureVersionAlertPanel();

}  // namespace golf
