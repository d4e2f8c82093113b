// Renders the level editor with a painted course, several placeholders and the properties
// panel of the selected one: editor_screenshot OUTPUT.png [palette|levels|save|popup]; the
// second argument shows that screen instead of the properties.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/game_manager_god.hpp"
#include "core/identifier.hpp"
#include "editor/editor_entry.hpp"
#include "editor/level_editor.hpp"
#include "editor/placeholders/object_placeholder.hpp"
#include "editor/save_load_manager.hpp"
#include "engine/core/app.hpp"
#include "engine/core/time.hpp"
#include "engine/render/render_system.hpp"
#include "play/in_game_scene_manager.hpp"
#include "play/objects/object_kinds.hpp"
#include "play/play_seams.hpp"

namespace {

using golf::LevelEditor;

// Looks a kind up by its name in the object table. An unmatched name gives -1, so the names passed
// below must be spelled as in the table.
int32_t Kind(std::string_view name) {
  for (const golf::ObjectKind& kind : golf::ObjectKinds())
    if (kind.name == name) return kind.id;
  return -1;
}

// Both corners are included, so equal corners paint a single cell. A later call overwrites an
// earlier one where they overlap.
void Paint(LevelEditor& e, int x0, int y0, int x1, int y1, uint32_t brush) {
  for (int x = x0; x <= x1; ++x)
    for (int y = y0; y <= y1; ++y) e.PaintTile({x, y}, brush);
}

// Creates the object at the cell's centre, so cell (5, 2) becomes {5.5, 2.5}. The result is read
// from the editor's selection, because creating an object also selects it; null means the editor
// refused the cell or the kind.
golf::ObjectPlaceholder* Place(LevelEditor& e, std::string_view kind, int x, int y) {
  e.ChangeObjectId(Kind(kind));
  engine::GameObject* object = e.CreateObject({x + 0.5f, y + 0.5f});
  return object != nullptr ? e.selectedPlaceholder() : nullptr;
}

constexpr const char* kUsage =
    "usage: editor_screenshot OUTPUT.png [palette|levels|save|popup] [--authoring]\n"
    "Renders the level editor headless at 1080 x 1920 and writes it as a PNG; --authoring\n"
    "opens it as the authoring host (the shipped worlds' levels in the list).\n";

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args;
  bool authoring = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "--authoring")
      authoring = true;
    else
      args.push_back(arg);
  }
  const std::string screen = args.size() > 1 ? args[1] : "";
  const bool knownScreen = screen.empty() || screen == "palette" || screen == "levels" ||
                           screen == "save" || screen == "popup";
  // A first argument starting with '-' is refused too, so a mistyped option is not taken for the
  // output name. Exit code 2 means wrong usage, 1 a picture that could not be written.
  if (args.empty() || args.size() > 2 || !knownScreen || args[0].empty() || args[0][0] == '-' ||
      std::filesystem::path(args[0]).extension() != ".png") {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::string output = args[0];
  // The process id keeps runs at the same time apart, and levels saved for the "levels" screen
  // land in this throwaway directory.
  const std::filesystem::path data =
      std::filesystem::temp_directory_path() / ("golf-editor-shot-" + std::to_string(::getpid()));
  engine::AppOptions options;
  options.headless = true;
  options.dataDir = data;
  options.consoleLog = false;
  options.seed = 1;
  options.windowWidth = 1080;
  options.windowHeight = 1920;
  int rc = 1;
  {
    // The inner block ends the app's life before its data directory is removed; rc is declared
    // outside so that the result survives it.
    engine::App app(options);
    app.EnsureRenderer();
    golf::OpenLevelEditor(app, authoring, true);
    app.StepUntil([] { return LevelEditor::Instance != nullptr; }, 120);
    app.Step(5);
    LevelEditor& e = *LevelEditor::Instance;

    // A course: a lane with a pond and a bunker, widening at the top.
    using namespace golf::editor_rules;
    Paint(e, 3, 1, 7, 6, kFloorBrush);
    Paint(e, 1, 7, 9, 14, kFloorBrush);
    Paint(e, 4, 15, 6, 15, kFloorBrush);
    // Pond, bunker and the single border cell replace floor laid just before, so they must follow
    // the floor calls.
    Paint(e, 7, 9, 8, 11, kWaterBrush);
    Paint(e, 2, 12, 3, 13, kSandBrush);
    Paint(e, 5, 10, 5, 10, kBorderBrush);

    // Objects stand on floor only, so the course has to be painted before anything is placed.
    e.SetEditObjectMode();
    Place(e, "Ball", 5, 2);
    Place(e, "Hole", 5, 14);
    Place(e, "Portal", 3, 4);
    Place(e, "Portal", 2, 9);
    Place(e, "Key", 7, 5);
    // Colour, rotation and speed calls act on the object placed last. Key and door therefore both
    // get colour 2, and the laser is turned three times; moving a Place call changes which object
    // is affected.
    e.SetColor(2);
    Place(e, "Door", 5, 7);
    e.SetColor(2);
    Place(e, "TriangleBlock", 1, 14);
    e.RotateObject();
    Place(e, "Coin", 8, 13);
    golf::ObjectPlaceholder* laser = Place(e, "LaserRay", 9, 7);
    e.RotateObject();
    e.RotateObject();
    e.RotateObject();
    e.SetColor(1);
    Place(e, "RunningMachine", 3, 11);
    e.SetColor(3);
    Place(e, "Cannon", 6, 12);
    e.RotateObject();
    e.ChangeVelocity(+1);
    // The laser is selected: the properties panel shows turning, switching and colour.
    if (laser != nullptr) {
      e.ChangeObjectId(Kind("LaserRay"));
      // The cannon was placed last and is still selected, so the selection is moved back by hand.
      // The point passed next is the centre of the laser's cell (9, 7).
      e.selectedObject.Reset(&laser->gameObject());
      e.ObjectProprieties({9.5f, 7.5f});
    }
    if (screen == "levels") {
      // Two stored levels, so the list shows its rows with their thumbnails.
      golf::SaveLoadManager& files = golf::SaveLoadManager::Ensure();
      for (const char* name : {"Pond Loop", "Laser Alley, the long way round"}) {
        // A new identifier for each pass keeps the second level from sharing the first one's; both
        // hold the same course under different names.
        files.levelTestData.id = golf::NewIdentifier();
        files.ConvertLevelToLevelData(*e.tilemap, e.currentTileSet, e.mapHeight, e.mapWidth, e.par,
                                      e.maxStrokes, name, 2);
        files.SaveCurrentLevelToLevelSequence();
      }
    }
    if (screen == "palette") e.ChangeObjectId(Kind("Portal"));
    if (screen == "levels") e.SetLoadMode();
    if (screen == "save") e.SetSaveMode();
    // This asks for confirmation first. Nothing answers the popup, so the course stays visible
    // behind it.
    if (screen == "popup") e.ClearMap();
    app.Step(30);
    rc = app.SaveScreenshot(output) ? 0 : 1;
  }
  std::error_code ec;
  // With an error code the call reports failure without throwing, so a failed cleanup leaves the
  // exit code alone.
  std::filesystem::remove_all(data, ec);
  if (rc != 0) std::fprintf(stderr, "editor_screenshot: could not write %s\n", output.c_str());
  return rc;
}
