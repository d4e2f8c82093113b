/*
 * Drives the level editor as its user does and compares what is on screen with the level files on
 * disk. The long test builds a course, saves it, reopens it from the list, saves it again and
 * plays it to the hole, each stage relying on the file or scene left by the one before. The others
 * work on the level list: deleting and reordering rows, their layout, and changing world. Pressed
 * controls act on the current mode or the last placed object, so the order of the calls is part of
 * each script.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/identifier.hpp"
#include "editor/custom_level_files.hpp"
#include "editor/editor_world_chooser.hpp"
#include "editor/load_button.hpp"
#include "engine/platform/files.hpp"
#include "engine/platform/localization.hpp"
#include "engine/ui/input_field.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/scroll_list.hpp"
#include "menus/thumbnail_image.hpp"
#include "play/objects/ball.hpp"
#include "tests/editor/editor_fixture.hpp"

namespace golf::testing {
namespace {

// The expectations here do not stop the test. A file that cannot be read or parsed is reported and
// gives a default record, so the comparisons that follow fail as well instead of crashing.
LevelEditorFileData ReadFile(const std::filesystem::path& file) {
  auto text = engine::Files::ReadText(file);
  EXPECT_TRUE(text) << file;
  auto record = LevelEditorFileData::FromJson(text.value_or(""));
  EXPECT_TRUE(record) << record.error;
  return record ? *record.value : LevelEditorFileData{};
}

// A course with the ball at the foot of a clear lane to the hole and objects of most kinds,
// each set to something other than its defaults, on both sides of the lane.
void BuildCourse(EditorGame& ed) {
  // Paints x from 2 to 8 and y from 2 to 13, both ends included. Water and sand come afterwards
  // because they replace floor cells already painted.
  ed.Floor(2, 2, 8, 13);
  ed.editor().PaintTile({8, 3}, editor_rules::kWaterBrush);
  ed.editor().PaintTile({2, 3}, editor_rules::kSandBrush);
  ed.Place("Ball", 5, 3);
  ed.Place("Hole", 5, 11);
  ed.Place("Portal", 2, 5);
  ed.Place("Portal", 8, 12);
  ed.Place("Cannon", 2, 9);
  // The buttons change the object placed just before: one turn gives the cannon the rotation of 90
  // and one Faster the velocity of 2 that the saved record must show.
  ed.Press("RotateButton");
  ed.Press("Faster");
  ed.Place("Key", 8, 5);
  ed.Press("Color_2");
  ed.Place("Door", 2, 12);
  // The same colour as the key above, so the course holds a matching key and door.
  ed.Press("Color_2");
  ed.Place("TriangleBlock", 3, 7);
  ed.Press("RotateButton");
  ed.Press("SwitchButton");
  ed.Place("RunningMachine", 7, 7);
  // Two turns of 90 make the 180 expected of the belt.
  ed.Press("RotateButton");
  ed.Press("RotateButton");
  ed.Press("Color_3");
  ed.Place("LaserRay", 8, 9);
  ed.Press("Color_1");
  ed.Place("Oven", 3, 12);
  ed.Press("Slower");
  ed.Place("Spikes", 7, 12);
}

// Pulls back from the ball by `pull` world units and lets go.
void Pull(EditorGame& ed, engine::Vector2 pull) {
  // Positions are worked out from the ball as it lies now, so this must be called when it has
  // stopped. The drag passes a halfway point before the full pull, and the release names its own
  // position so that the shot uses the full length.
  const engine::Vector2 at = Ball::ball->position();
  ed.input().ScriptPress(ed.Screen(at));
  ed.input().ScriptWait(1);
  ed.input().ScriptMove(ed.Screen(at + pull * 0.5f));
  ed.input().ScriptMove(ed.Screen(at + pull));
  ed.input().ScriptReleaseAt(ed.Screen(at + pull));
  ed.Run();
}

TEST(EditorRoundTrip, ABuiltLevelSavesListsReopensAndSavesUnchangedThenPlaysToTheHole) {
  EditorGame ed;
  BuildCourse(ed);
  // The count would fall short if a tap had missed its cell or a placement had been refused, which
  // the helpers do not report.
  ASSERT_EQ(ed.PlaceholderCount(), 12);

  ed.Press("SaveModeButton");
  ed.editor().levelNameInputField->SetText("Lane of Stars");
  ed.editor().levelDifficultyInputField->SetText("4");
  ed.Press("SaveButton");
  // The save takes several frames, and its button being active again marks the end. The id and the
  // file are read after that.
  ASSERT_TRUE(ed.StepUntil([&] { return ed.editor().saveButton->activeSelf(); }));
  const int32_t world = ed.gm().CurrentWorldIndex();
  const std::string id = ed.underEdit().id;
  // The path is kept for the whole test: the later save must write to this same file.
  const auto file = *SaveLoadManager::Instance->Files().FileOf(id, world);
  const LevelEditorFileData first = ReadFile(file);
  EXPECT_EQ(first.worldID, world);
  const LevelData saved = *first.GetLevelData().value;
  EXPECT_EQ(saved.name, "Lane of Stars");
  EXPECT_EQ(saved.difficulty, 4);
  // Objects are stored in the order they were placed, so the indices below follow BuildCourse: 4
  // is the cannon, 7 the wedge, 8 the belt.
  ASSERT_EQ(saved.objectsData.size(), 12u);
  EXPECT_EQ(saved.objectsData[0]._id, KindId("Ball"));  // in placing order
  EXPECT_EQ(saved.objectsData[4].rotation, 90);         // the cannon
  EXPECT_EQ(saved.objectsData[4].velocity, 2);
  EXPECT_EQ(saved.objectsData[7].isActive, true);  // the lowered wedge
  EXPECT_EQ(saved.objectsData[8].rotation, 180);   // the belt
  EXPECT_EQ(saved.objectsData[8].color, 3);
  EXPECT_EQ(saved.TileAt(8, 3), engine::TileWord::Make(0, editor_rules::kWaterBrush));

  // Listed in the level list with its thumbnail.
  ed.Press("LevelsButton");
  ASSERT_EQ(ed.editor().listedCount(), 1);
  LoadButton* row = ed.editor().loadlevelsContentTransform->Row(0)->GetComponent<LoadButton>();
  EXPECT_EQ(row->levelName->text(), "Lane of Stars");
  EXPECT_EQ(row->idText->text(), "1");
  EXPECT_TRUE(row->isCustomLevel);
  EXPECT_FALSE(row->isCloudLevel);
  // 99 by 176 is a 9 to 16 picture, the shape of a portrait screen.
  EXPECT_EQ(row->levelThumbnail->width(), 99);
  EXPECT_EQ(row->levelThumbnail->height(), 176);

  // Reopened: the scene restarts and the editor rebuilds the level from its record.
  const engine::Weak<LevelEditor> before(&ed.editor());
  ed.Press("Open");
  // StepUntilEditor alone could be satisfied at once by the old editor. Waiting for the weak
  // pointer to empty makes sure that the scene was really replaced.
  ASSERT_TRUE(ed.StepUntil([before] { return !before; }));
  ASSERT_TRUE(ed.StepUntilEditor());
  EXPECT_EQ(ed.PlaceholderCount(), 12);
  EXPECT_TRUE(ed.editor().ballCreated);
  EXPECT_TRUE(ed.editor().holeCreated);
  EXPECT_EQ(ed.BrushAt(8, 3), editor_rules::kWaterBrush);

  // Saving over the file asks first; Cancel leaves it as it was.
  ed.Press("SaveModeButton");
  EXPECT_EQ(ed.editor().levelNameInputField->text(), "Lane of Stars");
  EXPECT_EQ(ed.editor().levelDifficultyInputField->text(), "4");
  // The raw text is compared, so even a rewrite with equal content but another form would be
  // noticed.
  const std::string textBefore = *engine::Files::ReadText(file);
  ed.Press("SaveButton");
  EXPECT_EQ(ed.PopupText(), engine::Loc::Get("popupEditorOverwriteLevel"));
  ed.Press("CancelButton");
  // Sixty frames, about a second of game time, give a save started by mistake the chance to reach
  // the file.
  ed.Step(60);
  EXPECT_EQ(*engine::Files::ReadText(file), textBefore);

  ed.Press("SaveButton");
  ed.Press("OkButton");
  ASSERT_TRUE(ed.StepUntil([&] { return ed.editor().saveButton->activeSelf(); }));
  const LevelData again = *ReadFile(file).GetLevelData().value;
  // Objects are compared directly first, so a difference there is reported by itself before the
  // check of the whole content.
  EXPECT_EQ(again.objectsData, saved.objectsData);
  EXPECT_TRUE(again.SameContent(saved));
  // Overwriting must leave one file: a save under a new name or id would list two.
  EXPECT_EQ(SaveLoadManager::Instance->Files().List(world).levels.size(), 1u);

  // Test play through the real in-game scene, to the hole and back into the editor.
  ed.Press("TestButton");
  // The ball can be shot once the scene is ready, the camera has stopped and the ball is at rest.
  // Pulling earlier could be ignored or aim from a moving point.
  ASSERT_TRUE(ed.StepUntil([] {
    auto* scene = InGameSceneManager::Instance;
    return scene != nullptr && scene->sceneReady() && !scene->cameraMoving() &&
           Ball::ball != nullptr && Ball::ball->canBeShooted &&
           Ball::ball->ballState == Ball::BallState::Stoped;
  }));
  // Test play runs in the game's own scene, so the editor must be gone and its members out of
  // reach until StepUntilEditor.
  EXPECT_EQ(LevelEditor::Instance, nullptr);
  EXPECT_EQ(InGameSceneManager::Instance->thisLevelData.id, id);
  // Four shots are allowed, since the first need not reach the hole. The loop ends as soon as a
  // Hole event was recorded.
  for (int shot = 0; shot < 4 && ed.Count(PlayEvent::Kind::Hole) == 0; ++shot) {
    const engine::Vector2 toHole = engine::Vector2{5.5f, 11.5f} - Ball::ball->position();
    // The minus sign pulls away from the hole, because the ball flies opposite to the pull. The
    // length grows with the distance up to a cap: from the start, 8 units away, 0.4 + 8 * 0.3 is
    // 2.8 and becomes 2.6, while from 2 units it is 1.0.
    Pull(ed, toHole.Normalized() * -std::min(2.6f, 0.4f + toHole.Magnitude() * 0.3f));
    ed.StepUntil([&] { return ed.Count(PlayEvent::Kind::Hole) > 0 || Ball::ball->canBeShooted; });
  }
  ASSERT_EQ(ed.Count(PlayEvent::Kind::Hole), 1);
  ASSERT_TRUE(ed.StepUntilEditor());
  EXPECT_FALSE(ed.gm().testingLevel);
  // The editor rebuilds the level after the test play, so the objects and the id must be as they
  // were before it.
  EXPECT_EQ(ed.PlaceholderCount(), 12);
  EXPECT_EQ(ed.underEdit().id, id);
}

TEST(EditorLevelList, DeletingARowRenumbersTheRestAndListsOnlyTheCurrentWorld) {
  EditorGame ed;
  const int32_t world = ed.gm().CurrentWorldIndex();
  CustomLevelFiles files = SaveLoadManager::Instance->Files();
  std::vector<std::string> names;
  for (int i = 0; i < 5; ++i) {
    LevelData level;
    level.name = "Level " + std::to_string(i);
    LevelEditorFileData record;
    record.SetLevelData(level);
    record.worldID = world;
    // Each LevelData comes with its own id, which is also the one the file is written under.
    ASSERT_TRUE(files.Write(record, level.id));
  }
  LevelEditorFileData elsewhere;
  elsewhere.SetLevelData(LevelData());
  // A valid level one world further on, which must appear neither in the list nor in its count.
  elsewhere.worldID = world + 1;
  ASSERT_TRUE(files.Write(elsewhere, NewIdentifier()));

  ed.Press("LevelsButton");
  ASSERT_EQ(ed.editor().listedCount(), 5);
  engine::ui::ScrollList& list = *ed.editor().loadlevelsContentTransform;
  // The name is remembered before the deletion, because the row object may show another level
  // afterwards.
  const std::string third = list.Row(2)->GetComponent<LoadButton>()->levelName->text();
  // Delete just asks; the level goes when OK is pressed.
  list.Row(2)->GetComponent<LoadButton>()->Delete();
  ASSERT_EQ(ed.PopupText(), engine::Loc::Get("popupEditorDeleteLevel"));
  ed.Press("OkButton");
  ASSERT_EQ(ed.editor().listedCount(), 4);
  // The list may not keep a spare row for the deleted level.
  EXPECT_EQ(list.pooledCount(), 4);
  for (int i = 0; i < 4; ++i) {
    LoadButton* row = list.Row(i)->GetComponent<LoadButton>();
    EXPECT_EQ(row->idText->text(), std::to_string(i + 1));
    EXPECT_NE(row->levelName->text(), third);
    EXPECT_FALSE(row->moveButtons->activeSelf());  // device levels are not reordered
  }
  EXPECT_EQ(files.List(world).levels.size(), 4u);
}

TEST(EditorLevelList, DeletingARowDeletesTheFileItWasListedFrom) {
  EditorGame ed;
  const int32_t world = ed.gm().CurrentWorldIndex();
  CustomLevelFiles files = SaveLoadManager::Instance->Files();
  // The id inside the record and the name of the file are chosen separately, which lets the cases
  // below make them disagree.
  auto record = [world](const std::string& name, const std::string& id) {
    LevelData level;
    level.name = name;
    level.id = id;
    LevelEditorFileData file;
    file.SetLevelData(level);
    file.worldID = world;
    return file;
  };
  const std::string id = NewIdentifier();
  ASSERT_TRUE(files.Write(record("Original", id), id));
  const std::filesystem::path folder = files.WorldFolder(world);
  const std::filesystem::path original = *files.FileOf(id, world);
  // A copy of the file under another name, and a file whose level id names no file.
  std::ofstream(folder / "copy.json") << record("Copy", id).ToJson();
  // Each stream is a temporary that closes at the end of its statement, so the files are complete
  // before the list reads them.
  std::ofstream(folder / "odd.json") << record("Odd", "../../not an id").ToJson();
  // A save killed before its rename, found when the editor's files start next time.
  const std::filesystem::path stale = folder / (id + ".json.tmp-77");
  std::ofstream(stale) << record("Half", id).ToJson();
  // The file manager is destroyed and made again to act out a restart: the leftover is cleared
  // when it starts. The frame in between lets the destruction finish, so Ensure has to create a
  // new one.
  engine::Destroy(SaveLoadManager::Instance->gameObject());
  ed.Step(1);
  SaveLoadManager::Ensure();
  EXPECT_FALSE(std::filesystem::exists(stale));

  ed.Press("LevelsButton");
  // Original, Copy and Odd. The first two share an id and still get a row each.
  ASSERT_EQ(ed.editor().listedCount(), 3);
  engine::ui::ScrollList& list = *ed.editor().loadlevelsContentTransform;
  // Rows are found by name because their positions change with each deletion. The loop returns
  // right after deleting, since neither the row nor the old count holds any longer.
  auto deleteRow = [&](const std::string& name) {
    for (int i = 0; i < ed.editor().listedCount(); ++i) {
      LoadButton* row = list.Row(i)->GetComponent<LoadButton>();
      if (row->levelName->text() != name) continue;
      row->Delete();
      ed.Press("OkButton");
      return;
    }
    ADD_FAILURE() << "no row " << name;
  };
  // Finding the file through the level's id would lead to the original here. The row must remember
  // the file it came from.
  deleteRow("Copy");
  EXPECT_FALSE(std::filesystem::exists(folder / "copy.json"));
  EXPECT_TRUE(std::filesystem::exists(original));
  // This id is not a valid one and looks like a path out of the folder. Deletion must work from
  // the listed file and not build a path from the id.
  deleteRow("Odd");
  EXPECT_FALSE(std::filesystem::exists(folder / "odd.json"));
  EXPECT_EQ(ed.PopupText(), "");  // no failure to report
  ASSERT_EQ(ed.editor().listedCount(), 1);
  EXPECT_EQ(list.Row(0)->GetComponent<LoadButton>()->levelName->text(), "Original");
  EXPECT_TRUE(std::filesystem::exists(original));
}

TEST(EditorLevelList, TheAuthoringHostListsAndReordersTheBuiltInLevels) {
  EditorGame ed(true);
  ed.Press("LevelsButton");
  // A reference to the world's own levels, so the moves below show up in it. The first two levels
  // are copied instead, to keep their values from before the swap.
  const auto& levels = ed.gm().CurrentWorld().Levels;
  ASSERT_GE(levels.size(), 3u);
  ASSERT_EQ(ed.editor().listedCount(), static_cast<int>(levels.size()));
  const LevelData first = levels[0], second = levels[1];
  // Moves past either end must do nothing; the first level's id is checked before a real move is
  // made.
  ed.editor().MoveStateUp(0);                                          // the first row cannot go up
  ed.editor().MoveStateDown(static_cast<int32_t>(levels.size()) - 1);  // nor the last down
  EXPECT_EQ(levels[0].id, first.id);
  ed.editor().MoveStateDown(0);
  EXPECT_EQ(levels[0].id, second.id);
  EXPECT_EQ(levels[1].id, first.id);
  // The order value belongs to the place and not to the level: the level that moves up takes over
  // the order of the one it replaced, so the values still rise with the position.
  EXPECT_EQ(levels[0].order, first.order);  // the order values swap with the places
  EXPECT_EQ(levels[1].order, second.order);
  auto* row0 = ed.editor().loadlevelsContentTransform->Row(0)->GetComponent<LoadButton>();
  EXPECT_EQ(row0->levelName->text(), second.name);
  EXPECT_TRUE(row0->moveButtons->activeSelf());
}

// Every part of a row lies inside the row, and its buttons neither overlap nor reach under the
// list's scroll bar (8 units wide, 8 in from the right), on both kinds of rows.
TEST(EditorLevelList, ARowKeepsItsControlsInsideItAndApart) {
  // The bar's 8 units plus its gap of 8 from the right edge.
  constexpr float kScrollbarRoom = 16;
  for (bool authoring : {false, true}) {
    SCOPED_TRACE(authoring ? "built-in rows" : "file rows");
    // Each pass opens a game of its own, since the kind of host is fixed when the editor opens.
    EditorGame ed(authoring);
    if (!authoring) {
      LevelData level;
      // The long name makes the text wrap, which is when a row is most likely to spill over.
      level.name = "A level with a name long enough to need two lines in its row";
      LevelEditorFileData file;
      file.SetLevelData(level);
      file.worldID = ed.gm().CurrentWorldIndex();
      ASSERT_TRUE(SaveLoadManager::Instance->Files().Write(file, level.id));
    }
    ed.Press("LevelsButton");
    ed.Step(2);
    ASSERT_GE(ed.editor().listedCount(), 1);
    engine::GameObject& row = *ed.editor().loadlevelsContentTransform->Row(0);
    const engine::Rect box = row.GetComponent<engine::ui::RectTransform>()->CanvasRect();
    auto rectOf = [](const engine::Component& c) {
      return c.GetComponent<engine::ui::RectTransform>()->CanvasRect();
    };
    // Includes nested parts, so text inside a button is checked too. Edges may touch the row's
    // edge, as the comparisons allow equality.
    for (auto* part : row.GetComponentsInChildren<engine::ui::RectTransform>()) {
      const engine::Rect r = part->CanvasRect();
      EXPECT_TRUE(r.x >= box.x && r.y >= box.y && r.x + r.width <= box.x + box.width &&
                  r.y + r.height <= box.y + box.height)
          << part->gameObject().name;
    }
    const auto buttons = row.GetComponentsInChildren<engine::ui::Button>();
    EXPECT_EQ(buttons.size(), authoring ? 4u : 2u);  // Open, Delete (and Up, Down)
    for (size_t i = 0; i < buttons.size(); ++i) {
      const engine::Rect a = rectOf(*buttons[i]);
      EXPECT_LE(a.x + a.width, box.x + box.width - kScrollbarRoom) << buttons[i]->name();
      // Starting at i + 1 takes each pair once and never compares a button with itself.
      for (size_t j = i + 1; j < buttons.size(); ++j) {
        const engine::Rect b = rectOf(*buttons[j]);
        // Two rectangles are apart when one ends before the other begins on at least one axis.
        // Sharing an edge counts as apart: 10 to 20 and 20 to 30 do not overlap.
        const bool apart = a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y ||
                           b.y + b.height <= a.y;
        EXPECT_TRUE(apart) << buttons[i]->name() << " overlaps " << buttons[j]->name();
      }
    }
  }
}

TEST(EditorLevelList, ChoosingAnotherWorldStartsANewLevelThereAndListsIt) {
  EditorGame ed;
  const std::string before = ed.underEdit().id;
  EditorWorldChooser& chooser = *ed.editor().worldChooser;
  ed.Press("LevelsButton");
  ASSERT_GE(chooser.worlds.size(), 2u);
  for (const WorldData* world : chooser.worlds) EXPECT_TRUE(world->isVersus);
  chooser.ChooseWorld(1);
  // Compares addresses: the current world must be the very object in the chooser's list, not an
  // equal copy.
  EXPECT_EQ(&ed.gm().CurrentWorld(), chooser.worlds[1]);
  // Choosing a world starts a fresh level there, so the level under edit must have a new id.
  EXPECT_NE(ed.underEdit().id, before);
  // The list stays open on the new world instead of dropping back to another mode.
  EXPECT_EQ(ed.editor()._editorMode, EditorMode::Load);
  EXPECT_TRUE(ed.editor().loadGroup->activeSelf());
}

}  // namespace
}  // namespace golf::testing
