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

// Builds the panel on top of the main menu in `canvas`; it starts hidden.
VersionAlertPanel& BuildVersionAlertPanel(engine::GameObject& canvas);

}  // namespace golf
