#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "core/game_manager_god.hpp"
#include "editor/editor_entry.hpp"
#include "editor/editor_host.hpp"
#include "editor/level_editor.hpp"
#include "editor/placeholders/object_placeholder.hpp"
#include "editor/popup_simple.hpp"
#include "editor/save_load_manager.hpp"
#include "engine/core/app.hpp"
#include "engine/core/time.hpp"
#include "engine/platform/input.hpp"
#include "engine/render/render_system.hpp"
#include "engine/tilemap/tilemap.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_input_system.hpp"
#include "play/in_game_scene_manager.hpp"
#include "play/objects/object_kinds.hpp"
#include "play/play_events.hpp"
#include "play/play_seams.hpp"
#include "tests/support/test_app.hpp"

namespace golf::testing {

// The id of a kind in the game's kinds table.
inline int32_t KindId(std::string_view name) {
  for (const ObjectKind& kind : ObjectKinds())
    if (kind.name == name) return kind.id;
  return -1;
}

// A headless game opened in the level editor, driven by scripted pointer input.
class EditorGame {
 public:
  HeadlessGame game;
  std::vector<PlayEvent> events;

  // `before` runs on the App before the editor opens (e.g. to start the online services).
  explicit EditorGame(bool authoringHost = false, engine::AppOptions options = {},
                      const std::function<void(engine::App&)>& before = {})
      : game(options) {
    if (before) before(*game.app);
    OpenLevelEditor(*game.app, authoringHost, true);
    GameManagerGod::Instance->currentTutorialStep(std::nullopt);
    news_ = PlayEvents().Subscribe([this](const PlayEvent& e) { events.push_back(e); });
    StepUntilEditor();
  }

  LevelEditor& editor() { return *LevelEditor::Instance; }
  GameManagerGod& gm() { return *GameManagerGod::Instance; }
  LevelData& underEdit() { return SaveLoadManager::Instance->levelTestData; }
  engine::Input& input() { return game.app->input(); }
  engine::Tilemap& tilemap() { return *editor().tilemap; }
  uint32_t BrushAt(int x, int y) { return tilemap().GetBrush(x, y); }

  bool StepUntil(const std::function<bool()>& done, double seconds = 10) {
    return game.app->StepUntil(done, static_cast<long>(seconds * 60));
  }
  void Step(long frames) { game.app->Step(frames); }
  // Until the in-game scene has come back in the editor mode.
  bool StepUntilEditor() {
    return StepUntil([] {
      return LevelEditor::Instance != nullptr && InGameSceneManager::Instance != nullptr &&
             InGameSceneManager::Instance->sceneReady() && !GameManagerGod::Instance->testingLevel;
    });
  }
  // Runs the queued pointer script to its end, and a frame more.
  void Run() {
    StepUntil([this] { return input().scriptIdle(); });
    Step(2);
  }

  // Where cell (x, y) (or a world point) is on the screen.
  engine::Vector2 Screen(engine::Vector2 world) {
    return engine::Camera::main()->WorldToScreenPoint(world);
  }
  engine::Vector2 Screen(int x, int y) { return Screen({x + 0.5f, y + 0.5f}); }

  void Tap(int x, int y) {
    input().ScriptTap(Screen(x, y));
    Run();
  }
  // Presses on the first cell, slides through the others (`frames` frames on each) and lets
  // go on the last, unless `release` is false.
  void Slide(const std::vector<std::pair<int, int>>& cells, int frames = 2, bool release = true) {
    input().ScriptPress(Screen(cells.front().first, cells.front().second));
    input().ScriptWait(frames);
    for (size_t i = 1; i < cells.size(); ++i) {
      input().ScriptMove(Screen(cells[i].first, cells[i].second));
      input().ScriptWait(frames);
    }
    if (release) input().ScriptRelease();
    Run();
  }
  // Taps a named control of the editor's canvas.
  void Press(const std::string& control) {
    ASSERT_TRUE(engine::ui::PressControl(control)) << control;
    Run();
  }

  // Paints the rectangle of cells with the floor straight through the editor.
  void Floor(int x0, int y0, int x1, int y1) {
    for (int x = x0; x <= x1; ++x)
      for (int y = y0; y <= y1; ++y) editor().PaintTile({x, y}, editor_rules::kFloorBrush);
  }
  // Places an object of the named kind with a tap in the objects mode.
  ObjectPlaceholder* Place(std::string_view kind, int x, int y) {
    if (editor()._editorMode != EditorMode::Objects) editor().SetEditObjectMode();
    editor().ChangeObjectId(KindId(kind));
    Tap(x, y);
    return At(x, y);
  }
  ObjectPlaceholder* At(int x, int y) {
    return editor().GetPlaceholderComponent({x + 0.5f, y + 0.5f});
  }
  int PlaceholderCount() { return static_cast<int>(editor().Placeholders().size()); }
  std::string PopupText() {
    PopupSimple* popup = editor().popup;
    return popup != nullptr && popup->isShowing ? popup->text->text() : std::string();
  }
  int Count(PlayEvent::Kind kind) const {
    int n = 0;
    for (const PlayEvent& e : events) n += e.kind == kind;
    return n;
  }

 private:
  engine::Signal<const PlayEvent&>::Subscription news_;
};

}  // namespace golf::testing
