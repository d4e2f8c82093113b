/*
 * Drives the running level editor by scripted taps, slides, button presses and keys, then reads
 * the outcome back from the tilemap, the placeholders' records and the widgets. The
 * LevelEditorTest cases share a prepared patch of floor, and their coordinates depend on it; the
 * remaining tests start their own game. Those compare the editor with what it must agree with:
 * play's physics for the laser beam, the object table for the palette, the language files for
 * texts. Because one selection and one mode carry over between steps, the order of calls inside a
 * test matters.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "editor/placeholders/placeholder_table.hpp"
#include "editor/placeholders/portal_placeholder.hpp"
#include "editor/placeholders/ray_placeholder.hpp"
#include "editor/placeholders/triangle_block_placeholder.hpp"
#include "engine/anim/animator.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/physics/physics2d.hpp"
#include "engine/platform/files.hpp"
#include "engine/platform/localization.hpp"
#include "engine/render/png_image.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/ui/dropdown.hpp"
#include "engine/ui/input_field.hpp"
#include "engine/ui/ui_input_system.hpp"
#include "play/objects/base_object.hpp"
#include "play/objects/obstacle_common.hpp"
#include "tests/editor/editor_fixture.hpp"
#include "tests/support/term_coverage.hpp"

namespace golf::testing {
namespace {

using editor_rules::kBorderBrush;
using editor_rules::kFloorBrush;
using editor_rules::kFrameBrush;
using editor_rules::kSandBrush;
using editor_rules::kWaterBrush;

class LevelEditorTest : public ::testing::Test {
 protected:
  // Both ends are included: floor covers x 2 to 8 and y 2 to 12. Cells such as (0, 0), (1, 4) and
  // (9, 9) are therefore inside the build area but not on floor, which several tests rely on.
  void SetUp() override { ed.Floor(2, 2, 8, 12); }
  EditorGame ed;
};

TEST_F(LevelEditorTest, OneBallAndOneHoleUntilOneIsDeleted) {
  ASSERT_NE(ed.Place("Ball", 3, 3), nullptr);
  EXPECT_TRUE(ed.editor().ballCreated);
  EXPECT_EQ(ed.Place("Ball", 5, 5), nullptr);
  ASSERT_NE(ed.Place("Hole", 4, 10), nullptr);
  EXPECT_TRUE(ed.editor().holeCreated);
  EXPECT_EQ(ed.Place("Hole", 6, 10), nullptr);
  EXPECT_EQ(ed.Place("Key", 0, 0), nullptr);  // objects stand on floor only
  EXPECT_NE(ed.Place("Key", 6, 6), nullptr);
  EXPECT_NE(ed.Place("Key", 7, 6), nullptr);  // other kinds as often as wanted
  // The refused ball, hole and key left nothing behind: one ball, one hole and two keys remain.
  EXPECT_EQ(ed.PlaceholderCount(), 4);

  ed.Tap(3, 3);  // select the ball
  ASSERT_EQ(ed.editor().selectedPlaceholder(), ed.At(3, 3));
  // Deleting must also clear the ball flag, since that flag is what blocks a second ball; the
  // placement further down shows that the slot is free again.
  ed.Press("DeleteButton");
  EXPECT_FALSE(ed.editor().ballCreated);
  EXPECT_EQ(ed.At(3, 3), nullptr);
  EXPECT_NE(ed.Place("Ball", 5, 5), nullptr);
  EXPECT_TRUE(ed.editor().ballCreated);
}

TEST_F(LevelEditorTest, SlidingPaintsEachCellOnceAsThePointerEntersIt) {
  ed.Press("Tile_Water");
  ASSERT_EQ(ed.editor().tileTypeSelected, 3);
  // Each painted cell rebuilds the tilemap once, so the difference between two counts tells how
  // many paints took place, which the final brushes alone could not show.
  const uint64_t before = ed.tilemap().rebuildCount();
  ed.Slide({{2, 2}, {3, 2}, {4, 2}}, 4);
  EXPECT_EQ(ed.tilemap().rebuildCount() - before, 3u);
  for (int x = 2; x <= 4; ++x) EXPECT_EQ(ed.BrushAt(x, 2), kWaterBrush);

  // Leaving a cell and coming back paints it again.
  ed.Slide({{2, 3}, {3, 3}, {2, 3}}, 4);
  // The total runs on from the first slide: 3 cells there, then (2, 3), (3, 3) and (2, 3) again
  // make 6, although the last paint changes no brush.
  EXPECT_EQ(ed.tilemap().rebuildCount() - before, 6u);

  // A cell under an object keeps its brush; the eraser paints the border brush.
  ed.Place("Key", 5, 5);
  // Placing the key needed object mode, so tile mode has to be chosen again before picking a
  // brush.
  ed.Press("TilesButton");
  ed.Press("Tile_Sand");
  ed.Slide({{4, 5}, {5, 5}, {6, 5}});
  EXPECT_EQ(ed.BrushAt(4, 5), kSandBrush);
  EXPECT_EQ(ed.BrushAt(5, 5), kFloorBrush);
  EXPECT_EQ(ed.BrushAt(6, 5), kSandBrush);
  ed.Press("Tile_Eraser");
  ed.Tap(6, 5);
  EXPECT_EQ(ed.BrushAt(6, 5), kBorderBrush);
  // Outside the build area nothing is painted.
  ed.Press("Tile_Floor");
  ed.Tap(-1, 5);
  EXPECT_EQ(ed.BrushAt(-1, 5), kBorderBrush);
}

TEST_F(LevelEditorTest, ANewObjectStartsAtSpeedOneAndSpeedStepsStopAtZeroAndThree) {
  ObjectPlaceholder* cannon = ed.Place("Cannon", 4, 4);
  ASSERT_NE(cannon, nullptr);
  EXPECT_EQ(cannon->_objectData.velocity, 1);
  EXPECT_TRUE(ed.editor().velocityStats->activeSelf());
  // One more press than needed in both directions or beyond: four steps up from 1 would reach 5
  // but stop at 3, and five down from 3 would reach -2 but stop at 0.
  for (int i = 0; i < 4; ++i) ed.Press("Faster");
  EXPECT_EQ(cannon->_objectData.velocity, 3);
  EXPECT_EQ(ed.editor().objectVelocity->text(), "3");
  for (int i = 0; i < 5; ++i) ed.Press("Slower");
  EXPECT_EQ(cannon->_objectData.velocity, 0);
  EXPECT_EQ(ed.editor().objectVelocity->text(), "0");

  // Each property shows only for the kinds that have it.
  ed.Tap(9, 9);  // an empty cell closes the properties
  ed.Place("Key", 6, 6);
  EXPECT_FALSE(ed.editor().velocityStats->activeSelf());
  EXPECT_FALSE(ed.editor().rotationButton->activeSelf());
  EXPECT_TRUE(ed.editor().colorStats->activeSelf());
  EXPECT_FALSE(ed.editor().switchStateButton->activeSelf());
}

TEST_F(LevelEditorTest, PortalsMustComeInPairsOfOneColour) {
  ed.Place("Ball", 3, 3);
  ed.Place("Hole", 7, 11);
  // Three portals of the starting colour 0 cannot form pairs, so the test play is refused and the
  // popup has to be closed before going on.
  for (int x : {3, 5, 7}) ed.Place("Portal", x, 7);
  ed.Press("TestButton");
  EXPECT_EQ(ed.PopupText(), engine::Loc::Get("popupEditorNeedTwoPortals"));
  EXPECT_FALSE(ed.gm().testingLevel);
  ed.Press("OkButton");

  ed.Tap(7, 7);  // the third portal takes colour 1: now one of colour 1
  ed.Press("Color_1");
  EXPECT_EQ(ed.At(7, 7)->_objectData.color, 1);
  ed.Press("TestButton");
  EXPECT_EQ(ed.PopupText(), engine::Loc::Get("popupEditorNeedTwoPortals"));
  ed.Press("OkButton");

  // The colours are now 0, 0, 1, 1, one pair each, so the level check has nothing left to report.
  ed.Place("Portal", 3, 9);
  ed.Press("Color_1");
  // Calling the method directly lets the popup text be read while the editor still exists; the
  // scene change completes in the steps run further down.
  ed.editor().TestLevel();
  EXPECT_EQ(ed.PopupText(), "");
  EXPECT_TRUE(ed.gm().testingLevel);
  // The test play starts: the in-game scene comes back without the editor.
  EXPECT_TRUE(ed.StepUntil([] {
    return LevelEditor::Instance == nullptr && InGameSceneManager::Instance != nullptr &&
           InGameSceneManager::Instance->sceneReady();
  }));
}

TEST_F(LevelEditorTest, ADropOnACellThatCannotTakeTheObjectPutsItBack) {
  ed.editor().PaintTile({6, 6}, kWaterBrush);
  ObjectPlaceholder* key = ed.Place("Key", 4, 4);
  ed.Place("Door", 5, 4);
  // Placing the door moved the selection to it. This tap selects the key again, so that the slides
  // below drag the key.
  ed.Tap(4, 4);
  ASSERT_EQ(ed.editor().selectedPlaceholder(), key);
  const engine::Vector2 home{4.5f, 4.5f};
  // Each path starts on the key's home cell, which works only because the refused drop before it
  // put the key back. The end cell decides: the third path crosses floor at (3, 4) and is still
  // refused at (1, 4).
  const std::vector<std::vector<std::pair<int, int>>> refused = {
      {{4, 4}, {5, 5}, {6, 6}},   // water
      {{4, 4}, {5, 4}},           // the door's cell
      {{4, 4}, {3, 4}, {1, 4}},   // border
      {{4, 4}, {2, 4}, {-2, 4}},  // outside the build area
  };
  for (const auto& path : refused) {
    ed.Slide(path);
    // Record, transform and cell lookup are checked separately, since a drag moves the object on
    // screen before the drop is judged and any one of them could stay behind.
    EXPECT_EQ(key->_objectData._position, home);
    EXPECT_EQ(engine::Vector2(key->transform().position()), home);
    EXPECT_EQ(ed.At(4, 4), key);
  }
  ed.Slide({{4, 4}, {5, 5}, {7, 8}});
  EXPECT_EQ(key->_objectData._position, (engine::Vector2{7.5f, 8.5f}));
  EXPECT_EQ(ed.At(7, 8), key);
  EXPECT_EQ(ed.At(4, 4), nullptr);
  // Drawing order is derived from y, so an accepted drop must recompute it for the new height of
  // 8.5.
  EXPECT_EQ(key->_renderer->sortingOrder, ObjectPlaceholder::DrawingOrderFor(8.5f));
}

TEST_F(LevelEditorTest, ATapOnTheSelectedObjectRotatesItOnReleaseAndADragDoesNot) {
  ObjectPlaceholder* cannon = ed.Place("Cannon", 4, 4);  // placed and selected
  ASSERT_NE(cannon, nullptr);
  // Press and release are scripted apart, with frames between them, so that the state while the
  // pointer is held can be checked.
  ed.input().ScriptPress(ed.Screen(4, 4));
  ed.input().ScriptWait(3);
  ed.Run();
  EXPECT_EQ(cannon->_objectData.rotation, 0);  // not while held
  ed.input().ScriptRelease();
  ed.Run();
  EXPECT_EQ(cannon->_objectData.rotation, 90);
  ed.Tap(4, 4);
  EXPECT_EQ(cannon->_objectData.rotation, 180);

  // Starting on the selected object and leaving its cell makes this a drag: the cannon moves to
  // (6, 6) and keeps its 180 degrees.
  ed.Slide({{4, 4}, {5, 5}, {6, 6}});
  EXPECT_EQ(ed.At(6, 6), cannon);
  EXPECT_EQ(cannon->_objectData.rotation, 180);

  // The first tap on an object only selects it.
  ed.Tap(9, 9);
  EXPECT_EQ(ed.editor().selectedPlaceholder(), nullptr);
  // After the selection was dropped, this tap has to select first. Had it rotated the cannon as
  // well, the angle would read 270.
  ed.Tap(6, 6);
  EXPECT_EQ(ed.editor().selectedPlaceholder(), cannon);
  EXPECT_EQ(cannon->_objectData.rotation, 180);
}

TEST_F(LevelEditorTest, KeysTurnDeleteCloseAndAnswerThePopup) {
  // Runs the script after queuing the key, so its effect is in place before the next check.
  auto key = [&](engine::Key k) {
    ed.input().ScriptKey(k);
    ed.Run();
  };
  ObjectPlaceholder* cannon = ed.Place("Cannon", 4, 4);
  key(engine::Key::R);
  EXPECT_EQ(cannon->_objectData.rotation, 90);
  // What Escape does depends on what is open: here it drops the selection, further down it leaves
  // the save form, and with a popup showing it dismisses that without carrying out the question.
  key(engine::Key::Escape);
  EXPECT_EQ(ed.editor().selectedPlaceholder(), nullptr);
  ed.Tap(4, 4);
  key(engine::Key::Delete);
  EXPECT_EQ(ed.PlaceholderCount(), 0);
  key(engine::Key::Tab);
  EXPECT_EQ(ed.editor()._editorMode, EditorMode::Tiles);
  // The number key picks the same brush as the Tile_Water button, type 3, and needs the tile mode
  // that Tab has just switched to.
  key(engine::Key::Num3);
  EXPECT_EQ(ed.editor().tileTypeSelected, 3);
  // Typing in the save form's fields is not taken for shortcuts.
  ed.Press("SaveModeButton");
  ed.editor().levelNameInputField->ActivateInputField();
  // The field gets a frame to take the focus before Escape arrives; while it has the focus, the
  // editor must stay in save mode.
  ed.Step(1);
  key(engine::Key::Escape);
  EXPECT_EQ(ed.editor()._editorMode, EditorMode::Save);
  ed.editor().levelNameInputField->DeactivateInputField();
  // With the field released, Escape returns to the mode that was active before the save form,
  // which was Tiles.
  key(engine::Key::Escape);
  EXPECT_EQ(ed.editor()._editorMode, EditorMode::Tiles);
  ed.Press("ClearButton");
  key(engine::Key::Escape);
  EXPECT_FALSE(ed.editor().popup->isShowing);
  EXPECT_EQ(ed.BrushAt(4, 4), kFloorBrush);
  ed.Press("ClearButton");
  // Return confirms where Escape declined: the floor at (4, 4) survived the first question and
  // becomes border after the second.
  key(engine::Key::Return);
  EXPECT_EQ(ed.BrushAt(4, 4), kBorderBrush);
}

TEST_F(LevelEditorTest, WhileAPopupShowsTapsOnTheCourseChangeNothing) {
  // Object mode and a kind are set up beforehand, so without the popup the taps below would place
  // keys.
  ed.editor().SetEditObjectMode();
  ed.editor().ChangeObjectId(KindId("Key"));
  ed.Press("ClearButton");
  ASSERT_TRUE(ed.editor().popup->isShowing);
  ed.Tap(4, 4);
  ed.Slide({{5, 5}, {6, 6}});
  EXPECT_EQ(ed.PlaceholderCount(), 0);
  // The editor itself ignores the pointer too, not only the dimmed backdrop.
  ed.editor().popup->panel->SetActive(false);
  ed.Tap(4, 4);
  EXPECT_EQ(ed.PlaceholderCount(), 0);
  ed.editor().popup->ClosePopup();
  // The same tap that did nothing before now places a key, which shows that the popup was what
  // held it back.
  ed.Tap(4, 4);
  EXPECT_EQ(ed.PlaceholderCount(), 1);
}

TEST_F(LevelEditorTest, ClearingLeavesTheFrameTheBorderBrushAndNoObjects) {
  ed.editor().PaintTile({3, 3}, kWaterBrush);
  ed.editor().PaintTile({4, 3}, kSandBrush);
  ed.Place("Ball", 5, 5);
  ed.Place("Hole", 6, 9);
  ed.Place("Cannon", 7, 7);
  ed.Press("ClearButton");
  ed.Press("OkButton");
  const LevelEditor& e = ed.editor();
  // Mismatches are summed instead of asserted cell by cell, so a broken clear gives one failure
  // rather than hundreds. An 11 by 16 map means x from -2 to 12 and y from -2 to 17, 300 cells in
  // total.
  int wrong = 0;
  for (int x = -2; x <= e.mapWidth + 1; ++x) {
    for (int y = -2; y <= e.mapHeight + 1; ++y) {
      // Only the outermost ring takes the frame brush; the ring inside it takes the border brush
      // like the interior.
      const bool outer = x == -2 || y == -2 || x == e.mapWidth + 1 || y == e.mapHeight + 1;
      wrong += ed.BrushAt(x, y) != (outer ? kFrameBrush : kBorderBrush);
      wrong += ed.tilemap().GetTile(x, y) != 0;
    }
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(ed.PlaceholderCount(), 0);
  EXPECT_FALSE(e.ballCreated);
  EXPECT_FALSE(e.holeCreated);
  EXPECT_EQ(e._editorMode, EditorMode::Tiles);
  EXPECT_EQ(e.tileTypeSelected, 1);
  EXPECT_EQ(ed.underEdit().mapWidth, 0);  // a new empty level
}

TEST_F(LevelEditorTest, PlaceholdersShowTheirRecords) {
  // Laser: the head turns back to 0 after four quarter turns; off hides the beam.
  auto* ray = dynamic_cast<RayPlaceholder*>(ed.Place("LaserRay", 4, 4));
  ASSERT_NE(ray, nullptr);
  EXPECT_TRUE(ray->_objectData.isActive);  // a new emitter is on, as in play
  for (int i = 0; i < 4; ++i) ed.Press("RotateButton");
  EXPECT_EQ(ray->_objectData.rotation, 0);
  // This fifth press stores 90 degrees. The head shows it as -90 because engine angles grow
  // counterclockwise while the editor turns clockwise.
  ed.Press("RotateButton");
  EXPECT_FLOAT_EQ(ray->topTransform->localRotation(), -90);
  ed.Step(12);  // the beam stops at the wall: floor reaches x = 8, the border cell x = 9
  // The beam's length is its y scale. Turned to the right it runs from the cell centre at 4.5 to
  // the wall at 9, so 4.5 units.
  EXPECT_NEAR(ray->laser->transform().localScale().y, 9 - 4.5f, 0.05f);
  ed.Press("SwitchButton");
  EXPECT_FALSE(ray->_objectData.isActive);
  EXPECT_FALSE(ray->laser->activeSelf());

  // Cannon: the stored angle keeps counting; the barrel shows it.
  ObjectPlaceholder* cannon = ed.Place("Cannon", 6, 4);
  for (int i = 0; i < 4; ++i) ed.Press("RotateButton");
  // Four quarter turns add up to 360 here, whereas the laser wrapped to 0; code reading the stored
  // angle has to accept values past a full turn.
  EXPECT_EQ(cannon->_objectData.rotation, 360);

  // Triangle: mirrored sprites for the second half turn; lowered it lies flat.
  auto* wedge = dynamic_cast<TriangleBlockPlaceholder*>(ed.Place("TriangleBlock", 4, 8));
  ASSERT_NE(wedge, nullptr);
  ed.Press("RotateButton");
  ed.Press("RotateButton");
  // Two sprites and a horizontal flip cover the second half: at 180 degrees it is state 1 flipped,
  // at 270 state 0 flipped.
  EXPECT_EQ(wedge->_renderer->sprite, wedge->_inactivesColoredSprites[0].spriteStates[1]);
  EXPECT_TRUE(wedge->_renderer->flipX);
  ed.Press("RotateButton");
  EXPECT_EQ(wedge->_renderer->sprite, wedge->_inactivesColoredSprites[0].spriteStates[0]);
  EXPECT_TRUE(wedge->_renderer->flipX);
  ed.Press("SwitchButton");
  EXPECT_EQ(wedge->_renderer->sortingOrder, 3);
  // Switching swaps to the other sprite list but keeps the state chosen by the angle, still 0 at
  // 270 degrees.
  EXPECT_EQ(wedge->_renderer->sprite, wedge->_activesColoredSprites[0].spriteStates[0]);

  // Portal: switched off shows the "Desativado" clip of its colour.
  auto* portal = dynamic_cast<PortalPlaceholder*>(ed.Place("Portal", 6, 8));
  ASSERT_NE(portal, nullptr);
  ed.Press("Color_2");
  EXPECT_EQ(portal->animator->currentState(), "Color2");
  // The colour survives switching: only the suffix is added to the clip name, and the next press
  // returns to plain "Color2".
  ed.Press("SwitchButton");
  EXPECT_EQ(portal->animator->currentState(), "Color2Desativado");
  EXPECT_FALSE(portal->portalFx->activeSelf());
  ed.Press("SwitchButton");
  EXPECT_EQ(portal->animator->currentState(), "Color2");
}

// The editor's laser preview must stop where play's beam will: at walls and at the obstacles
// whose play colliders the beam hits, for every kind as a fresh record makes it.
TEST(LaserPreview, StopsAtEveryKindThatStopsTheBeamInPlayAndAtNoOther) {
  EditorGame ed;
  ed.Floor(0, 0, 10, 15);
  auto* laser = dynamic_cast<RayPlaceholder*>(ed.Place("LaserRay", 5, 1));
  ASSERT_NE(laser, nullptr);
  ed.Step(1);
  // Measured with the lane empty, this is the yardstick for each kind: from the centre of cell (5,
  // 1) at y = 1.5 to 16, about 14.5 units.
  const float open = laser->UpdateBeam();  // up to the border at y = 16
  ASSERT_GT(open, 10);
  const engine::Vector2 origin = laser->laser->transform().position();
  const engine::Vector2 cell{5.5f, 6.5f};
  int stopping = 0;
  for (const ObjectKind& kind : ObjectKinds()) {
    SCOPED_TRACE(std::string(kind.name));
    ed.editor().ChangeObjectId(kind.id);
    engine::GameObject* placeholder = ed.editor().CreateObject(cell);
    ASSERT_NE(placeholder, nullptr);
    ed.Step(1);
    // An obstacle in row 6 cuts the beam to roughly 5 units, far below the open length. The margin
    // of one unit keeps small differences in length from counting as a stop.
    const bool stopsInEditor = laser->UpdateBeam() < open - 1;
    // The placeholder has to go before play's obstacle is tried in the same cell, or the ray could
    // meet the wrong collider.
    engine::Destroy(*placeholder);

    engine::GameObject& obstacle = engine::Instantiate(kind.prefab, std::string(kind.name));
    ObjectData data;
    data._id = kind.id;
    data._position = cell;
    // The object gets a fresh record with only kind and position set, so the comparison covers the
    // default state and not, say, a lowered block.
    if (auto* base = obstacle.GetComponent<BaseObject>()) base->SetObjectState(data);
    ed.Step(1);
    const engine::RaycastHit2D hit =
        engine::Physics2D::Raycast(origin, {0, 1}, open, obstacles::kLaserBlockers);
    // Colliders may sit on child objects, so the hit is traced up to its BaseObject and compared
    // with this obstacle's; hitting the far wall does not count.
    const bool stopsInPlay = hit && hit.collider->gameObject().GetComponentInParent<BaseObject>() ==
                                        obstacle.GetComponent<BaseObject>();
    engine::Destroy(obstacle);
    ed.Step(1);
    EXPECT_EQ(stopsInEditor, stopsInPlay);
    stopping += stopsInPlay;
  }
  EXPECT_GE(stopping, 4);  // blocks, doors, shooters: the comparison is not empty on one side
}

TEST(PlaceholderTable, EveryKindHasAPlaceholderOfItsIdAPaletteEntryAndANameInBothLanguages) {
  EditorGame ed;
  ed.Floor(0, 0, 10, 15);
  const auto pt = nlohmann::json::parse(
      *engine::Files::ReadText(ed.game.app->assetsDir() / "lang" / "pt.json"));
  for (const ObjectKind& kind : ObjectKinds()) {
    SCOPED_TRACE(std::string(kind.name));
    ASSERT_NE(FindPlaceholderKind(kind.id), nullptr);
    // The palette is indexed by kind id, child n being kind n, so the id is checked against the
    // child count before it is used as an index.
    ASSERT_LT(kind.id, ed.editor().objectsGroup->transform().childCount());
    engine::GameObject& entry =
        ed.editor().objectsGroup->transform().GetChild(kind.id)->gameObject();
    EXPECT_TRUE(entry.activeSelf());
    EXPECT_EQ(entry.name, "Object_" + std::to_string(kind.id));
    const std::string term = "editor_kind_" + std::string(kind.name);
    EXPECT_TRUE(ed.game.app->localization().Has(term));
    EXPECT_TRUE(pt.contains(term));
    // Placed through its palette entry, it carries its own kind id.
    ed.editor().SetEditObjectMode();
    ed.Press("Object_" + std::to_string(kind.id));
    ASSERT_EQ(ed.editor().objectId, kind.id);
    // Spreads the kinds over free cells, nine to a row with an empty row between: id 10 lands on
    // (2, 3). The floor above holds ids up to 71, which lands on (9, 15); a larger id would need
    // another layout.
    const int x = 1 + (kind.id % 9), y = 1 + 2 * (kind.id / 9);
    ed.Tap(x, y);
    ObjectPlaceholder* placed = ed.At(x, y);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->_id, kind.id);
    EXPECT_EQ(placed->_objectData._id, kind.id);
    EXPECT_EQ(ed.editor().selectedName->term(), term);
  }
}

TEST(LevelEditorWorlds, PlayersEditBattleWorldsWithoutParAndTheAuthoringHostEditsAnyWorld) {
  {
    // The block destroys this game before the authoring one starts, as both would use the same
    // editor instance.
    EditorGame ed;
    EXPECT_TRUE(ed.gm().CurrentWorld().isVersus);
    EXPECT_FALSE(ed.editor().parGroup->activeSelf());
    EXPECT_FALSE(ed.editor().strokeGroup->activeSelf());
  }
  EditorGame ed(true);
  EXPECT_FALSE(ed.gm().CurrentWorld().isVersus);
  ASSERT_TRUE(ed.editor().parGroup->activeInHierarchy());
  // Par and chances move together: par goes from 3 to 4 and lifts chances to 4, then two steps
  // down in chances give 2 and pull par along.
  ed.Press("LevelEditorCanvas/TopBand/Level/ParGroup/Plus");
  EXPECT_EQ(ed.editor().par, 4);
  EXPECT_EQ(ed.editor().maxStrokes, 4);
  EXPECT_EQ(ed.editor().chancesText->text(), "4");
  ed.Press("LevelEditorCanvas/TopBand/Level/StrokeGroup/Minus");
  ed.Press("LevelEditorCanvas/TopBand/Level/StrokeGroup/Minus");
  EXPECT_EQ(ed.editor().par, 2);
  EXPECT_EQ(ed.editor().parText->text(), "2");
}

TEST(EditorTexts, EveryTextOfTheEditorsScreensComesFromATermOfBothLanguages) {
  EditorGame ed;
  LevelEditorFileData stored;
  LevelData level;
  level.name = "Comet Run";
  stored.SetLevelData(level);
  // The file is tied to the world being edited and written before the level list opens, so that
  // the list has one row to show.
  stored.worldID = ed.gm().CurrentWorldIndex();
  ASSERT_TRUE(SaveLoadManager::Instance->Files().Write(stored, level.id));

  // Every screen once, so that the texts set on the way (names, messages, rows) are there.
  ed.Floor(2, 2, 8, 12);
  ed.Place("LaserRay", 4, 4);
  ed.Press("LevelsButton");
  ASSERT_EQ(ed.editor().listedCount(), 1);
  auto* dropdown = engine::ui::FindControl("WorldDropdown")->GetComponent<engine::ui::Dropdown>();
  ed.Press("SaveModeButton");
  ed.Press("ClearButton");
  ASSERT_TRUE(ed.editor().popup->isShowing);

  const TermTables tables = TermTables::Load(ed.game.app->assetsDir());
  const engine::GameObject& canvas = *engine::ui::FindControl("LevelEditorCanvas");
  for (const char* language : {"en", "pt"}) {
    ASSERT_TRUE(ed.game.app->localization().SetLanguage(language));
    // The world list's rows are written when it opens.
    dropdown->Show();
    ed.Step(2);
    dropdown->Hide();
    // The level's name is the player's own data and comes from no term, so it is passed as the one
    // text allowed to differ.
    const auto problems = TextsNotFromTerms(canvas, tables, language, {"Comet Run"});
    EXPECT_TRUE(problems.empty()) << language << ":\n" << ::testing::PrintToString(problems);
  }
  // The checker sees what it is for: an English text written in code fails it in Portuguese.
  ed.editor().selectedName->SetText(tables.byLanguage.at("en").at("editor_kind_TriangleBlock"));
  // The loop ended in Portuguese, so the raw English name set just above must be the single
  // mismatch, reported under its widget's name.
  const auto problems = TextsNotFromTerms(canvas, tables, "pt", {"Comet Run"});
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("SelectedName"), std::string::npos) << problems[0];
}

TEST(LevelEditorThumbnail, IsA99By176RgbPictureOfTheCameraViewHeadless) {
  EditorGame ed;
  ed.Floor(0, 0, 10, 15);
  const std::vector<uint8_t> bytes = SaveLoadManager::Instance->GenerateStageThumbnail();
  ASSERT_GT(bytes.size(), 26u);
  // In a PNG the 8 byte signature, chunk length, "IHDR", width, height and bit depth fill bytes 0
  // to 24, which puts the colour type at index 25.
  EXPECT_EQ(bytes[25], 2);  // colour type: RGB, no alpha
  auto image = engine::Png::DecodeRgba(bytes);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 99);
  EXPECT_EQ(image->height, 176);
  // The floor fills the middle of the view.
  const size_t middle = (size_t(88) * 99 + 49) * 4;
  const uint8_t* px = &image->pixels[middle];
  // Comparing green with blue recognises the floor without fixing an exact shade.
  EXPECT_GT(px[1], px[2]) << int(px[0]) << "," << int(px[1]) << "," << int(px[2]);
}

}  // namespace
}  // namespace golf::testing
