/*
 * Runs an editing session: paints tiles, places, drags, turns and deletes placeholder objects, and
 * checks the level before a test run. Each frame an open popup takes the keys and everything else
 * waits; otherwise keys come first, then the pointer, then the handler of the current palette
 * mode, which reads the cell and press flags the pointer step has just written. Awake has to come
 * before SetUp, since it finds the tile map that SetUp gives a tile set. The edited level passes
 * to the test run through SaveLoadManager's levelTestData.
 */
#include "editor/level_editor.hpp"

#include <memory>

#include "core/game_manager_god.hpp"
#include "core/level_check.hpp"
#include "editor/custom_level_files.hpp"
#include "editor/editor_host.hpp"
#include "editor/placeholders/object_placeholder.hpp"
#include "editor/placeholders/placeholder_table.hpp"
#include "editor/placeholders/portal_placeholder.hpp"
#include "editor/popup_simple.hpp"
#include "editor/save_load_manager.hpp"
#include "engine/core/app.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/physics/physics2d.hpp"
#include "engine/platform/files.hpp"
#include "engine/platform/input.hpp"
#include "engine/platform/localization.hpp"
#include "engine/platform/log.hpp"
#include "engine/render/render_system.hpp"
#include "engine/tilemap/tile_set.hpp"
#include "engine/tilemap/tilemap.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_input_system.hpp"
#include "play/in_game_scene_manager.hpp"

namespace golf {

namespace {

GameManagerGod* Manager() { return GameManagerGod::Instance; }

// Accepts null, so callers can switch optional parts of the interface without testing each
// pointer.
void SetShown(engine::GameObject* object, bool shown) {
  if (object != nullptr) object->SetActive(shown);
}

bool Shown(const engine::GameObject* object) { return object != nullptr && object->activeSelf(); }

editor_rules::Cell ToCell(CellPosition p) { return {p.x, p.y}; }

}  // namespace

LevelEditor::LevelEditor() = default;
LevelEditor::~LevelEditor() = default;

// Registers the editor, borrows the tile map and the objects' parent from the scene, and fills in
// templates and layer mask only where none were set. ChangeObjectId comes last because it hides
// the selector created just before it.
void LevelEditor::Awake() {
  GameManagerGod* gm = Manager();
  // On players' devices the editor only makes battle levels.
  if (gm != nullptr && !IsAuthoringHost() && !gm->CurrentWorld().isVersus) {
    // Takes the first versus world in the manager's order, or keeps the current one if there is
    // none. The tile map is not known yet, so only the manager is told; SetUp applies the look.
    for (const WorldData* world : gm->Worlds()) {
      if (!world->isVersus) continue;
      gm->CurrentWorld(*world);
      break;
    }
  }
  Instance = this;
  if (InGameSceneManager* scene = InGameSceneManager::Instance) {
    tilemap = scene->tileMap;
    placeholdersFather = scene->placeholdersFather;
  }
  if (objectsPlaceHolders.empty()) objectsPlaceHolders = PlaceholderTemplates();
  // A default mask counts as not set. Limiting it to the placeholder layer keeps the circle tests
  // below from hitting anything else.
  if (placeholdersLayerMask == engine::LayerMask()) {
    placeholdersLayerMask = engine::LayerMask::Of(ObjectPlaceholder::kLayer);
  }
  if (selectorTemplate) selector = &engine::Instantiate(selectorTemplate, "Selector");
  ChangeObjectId(objectId);
}

void LevelEditor::OnDestroy() {
  // A newer editor may have registered before this one is destroyed, and its entry must stay.
  if (Instance == this) Instance = nullptr;
}

// Brings the editor to its starting state. The world is applied with `false`, which keeps
// levelTestData, because the size, par and strokes are read from it further down.
void LevelEditor::SetUp() {
  par = 3;
  maxStrokes = 3;
  GameManagerGod* gm = Manager();
  const bool development = gm != nullptr && gm->developmentBuild;
  for (engine::GameObject* item : developmentOnly) SetShown(item, development);
  for (engine::GameObject* item : playerOnly) SetShown(item, !development);
  if (gm != nullptr) ChangeCurrentWorld(gm->CurrentWorld(), false);
  UpdateBotCount();
  ChangeToTileEditMode();
  const LevelData& level = SaveLoadManager::Ensure().levelTestData;
  // Editing a stored level in a smaller area would cut it on the next save.
  if (level.mapWidth > 0 && level.mapHeight > 0) {
    // A level with 0 in either direction carries no size, and the editor keeps its own.
    mapWidth = level.mapWidth;
    mapHeight = level.mapHeight;
  }
  par = level.par;
  maxStrokes = level.strokes;
  // Restores 1 <= par <= maxStrokes for a level without a par: par 0 with 5 strokes becomes 1 and
  // 1.
  if (par <= 0) {
    par = 1;
    maxStrokes = 1;
  }
  RefreshParTexts();
}

// ---- modes ------------------------------------------------------------------------------

void LevelEditor::CloseAllScreens() {
  SetShown(objectsGroup, false);
  SetShown(objectPriprietiesGroup, false);
  SetShown(loadGroup, false);
  SetShown(saveGroup, false);
  SetShown(tileGroup, false);
  HideSelector();
  isDragingObjects = false;
  // Drops the reference only; the object stays on the map. DeleteObject therefore destroys it
  // before it closes the properties.
  selectedObject.Reset(nullptr);
}

// Entering tile mode resets the brush to 1, the floor, whatever was selected before.
void LevelEditor::ChangeToTileEditMode() {
  CloseAllScreens();
  SetShown(tileGroup, true);
  _editorMode = EditorMode::Tiles;
  SetTileType(1);
}

// Brushes count from 1 and the palette entries from 0. A `t` of 0 becomes -1, which as size_t is a
// huge number and fails the range test, so the frame stays where it is although the selection has
// changed.
void LevelEditor::SetTileType(int32_t t) {
  tileTypeSelected = t;
  const auto entry = static_cast<size_t>(t - 1);
  if (frameTileGroupSelector != nullptr && entry < tileGroupSelectables.size() &&
      tileGroupSelectables[entry] != nullptr) {
    // The frame becomes a child of the chosen entry, and the zero local position puts it right on
    // that entry.
    frameTileGroupSelector->transform().SetParent(&tileGroupSelectables[entry]->transform(), false);
    frameTileGroupSelector->transform().SetLocalPosition({});
    frameTileGroupSelector->SetActive(true);
  }
}

// objectId survives the mode change, so the palette returns with the kind that was last chosen.
void LevelEditor::SetEditObjectMode() {
  CloseAllScreens();
  SetShown(objectsGroup, true);
  SetShown(frameObjectGroupSelector, true);
  _editorMode = EditorMode::Objects;
  ChangeObjectId(objectId);
}

// Also drops the selected object: HandleObjects uses a tap on an empty cell to close an open
// selection, so without this the first tap after picking a kind would place nothing.
void LevelEditor::ChangeObjectId(int32_t id) {
  SetShown(objectPriprietiesGroup, false);
  selectedObject.Reset(nullptr);
  HideSelector();
  objectId = id;
  SetShown(frameObjectGroupSelector, true);
  // The kind's number doubles as the child index in objectsGroup, so the order of the palette's
  // children has to match the kinds. An id outside the range leaves the frame in place.
  if (frameObjectGroupSelector != nullptr && objectsGroup != nullptr && id >= 0 &&
      id < objectsGroup->transform().childCount()) {
    frameObjectGroupSelector->transform().SetParent(objectsGroup->transform().GetChild(id), false);
    frameObjectGroupSelector->transform().SetLocalPosition({});
  }
}

// Goes through the whole mode change because that clears the selection and brings back the palette
// frame that ObjectProprieties hid.
void LevelEditor::CloseObjectsProprieties() {
  SetEditObjectMode();
  HideSelector();
}

// Serves two callers: SetUp passes false to apply the world's look around the stored level, and
// the world chooser passes true to start an empty level and open the list.
void LevelEditor::ChangeCurrentWorld(const WorldData& world, bool setLoadMode) {
  GameManagerGod* gm = Manager();
  if (gm != nullptr) gm->CurrentWorld(world);
  if (tilemap != nullptr && !world.tileset.empty())
    tilemap->SetTileSet(engine::TileSet::Shared(world.tileset));
  if (setLoadMode) SaveLoadManager::Ensure().levelTestData = LevelData();
  // Everything is shown before this world's exclusions are hidden, so items the previous world had
  // hidden come back. A worldId outside the table hides nothing.
  for (engine::GameObject* item : allItems) SetShown(item, true);
  if (world.worldId >= 0 && world.worldId < static_cast<int32_t>(itemsToDeactivate.size())) {
    for (engine::GameObject* item : itemsToDeactivate[static_cast<size_t>(world.worldId)].items)
      SetShown(item, false);
  }
  SetShown(parGroup, !world.isVersus);
  SetShown(strokeGroup, !world.isVersus);
  if (onWorldChanged) onWorldChanged(world);
  if (setLoadMode) SetLoadMode();
}

// ---- pointer ----------------------------------------------------------------------------

void LevelEditor::Update() {
  if (popup != nullptr && popup->isShowing) {
    HandlePopupKeys();
    return;
  }
  HandleKeys();
  HandlePointer();
  if (_editorMode == EditorMode::Tiles) HandleTiles();
  if (_editorMode == EditorMode::Objects) HandleObjects();
}

// Keys for a desk with a mouse: R turns, Delete removes, Escape closes, Tab swaps the
// palettes, 1 to 4 pick a brush. Not while a text field takes the keys.
void LevelEditor::HandleKeys() {
  const engine::Input& input = engine::App::Get().input();
  // The field sees its keys first and may let go of the focus on them (Escape, Return).
  const bool typingNow = engine::ui::Ui().focused() != nullptr;
  // Blocks the keys for one more frame after a field loses focus. Escape pressed in the save
  // form's field thus leaves the field without also closing the form.
  const bool typing = typingNow || wasTyping_;
  wasTyping_ = typingNow;
  if (typing) return;
  const bool selected = static_cast<bool>(selectedObject);
  if (selected && input.GetKeyDown(engine::Key::R)) RotateObject();
  if (selected &&
      (input.GetKeyDown(engine::Key::Delete) || input.GetKeyDown(engine::Key::Backspace)))
    DeleteObject();
  // Closes one step at a time: a selection first, otherwise the load or save screen. In tile mode
  // it does nothing.
  if (input.GetKeyDown(engine::Key::Escape)) {
    if (selected)
      CloseObjectsProprieties();
    else if (_editorMode == EditorMode::Load || _editorMode == EditorMode::Save)
      ChangeToTileEditMode();
  }
  // The else matters: the first branch changes _editorMode, and a second separate test would
  // switch straight back on the same press.
  if (input.GetKeyDown(engine::Key::Tab)) {
    if (_editorMode == EditorMode::Tiles)
      SetEditObjectMode();
    else if (_editorMode == EditorMode::Objects)
      ChangeToTileEditMode();
  }
  if (_editorMode == EditorMode::Tiles) {
    const engine::Key brushes[] = {engine::Key::Num1, engine::Key::Num2, engine::Key::Num3,
                                   engine::Key::Num4};
    // The keys give floor, border (the eraser), water and sand, in the order of the brush numbers.
    for (int32_t t = 1; t <= 4; ++t)
      if (input.GetKeyDown(brushes[t - 1])) SetTileType(t);
  }
}

// Needs a popup, which Update has checked. Return wins if both keys go down in one frame, so only
// one of the two actions runs.
void LevelEditor::HandlePopupKeys() {
  const engine::Input& input = engine::App::Get().input();
  if (input.GetKeyDown(engine::Key::Return))
    popup->ClickOk();
  else if (input.GetKeyDown(engine::Key::Escape))
    popup->ClosePopup();
}

// Turns the mouse into a press state and a map cell for the mode handlers. Without a main camera
// the last world point is kept.
void LevelEditor::HandlePointer() {
  engine::Input& input = engine::App::Get().input();
  if (engine::Camera* camera = engine::Camera::main())
    pointerWorld_ = camera->ScreenToWorldPoint(input.mousePosition());
  // A press on a control belongs to the interface, not to the course under it.
  if (input.GetMouseButtonDown() && !input.pointerConsumed()) {
    // isClicked lasts as long as the press. firstClick marks a press not yet acted on;
    // HandleObjects clears it on the first frame the pointer is inside the map.
    isClicked = true;
    firstClick = true;
  }
  // The second test ends a press whose release was missed, for example while a popup held back
  // this method.
  if (input.GetMouseButtonUp() || (isClicked && !input.GetMouseButton())) {
    isClicked = false;
    firstClick = false;
    hasClickedOnObject = false;
    // Runs before the cell is recomputed below, so currentClickedTilePosition still holds the cell
    // of the previous frame.
    if (_editorMode == EditorMode::Objects) ReleaseObject();
  }
  const editor_rules::Cell cell = editor_rules::CellAt(pointerWorld_);
  currentClickedTilePosition = {cell.x, cell.y};
  // With a map height of 20, cell (3, 4) gets 4 + 3 * 20 = 64.
  currentClickedTileId = editor_rules::CellId(cell, mapHeight);
}

// A held press paints each cell once as the pointer enters it. Releasing resets the last id to -1,
// so a second tap on the same cell counts again.
void LevelEditor::HandleTiles() {
  if (!isClicked) {
    lastClickedTileId = -1;
    return;
  }
  if (currentClickedTileId == lastClickedTileId) return;
  // Stored before the permission test, so a refused cell is not asked about again on every frame
  // the pointer rests there.
  lastClickedTileId = currentClickedTileId;
  if (!CanEditTile()) return;
  if (tileTypeSelected == static_cast<int32_t>(editor_rules::kBorderBrush))
    EraseTile(currentClickedTilePosition);
  else
    PaintTile(currentClickedTilePosition, editor_rules::PaintBrush(tileTypeSelected));
}

// The first frame of a press decides what it means: on an empty cell it closes a selection or
// creates an object, on an occupied one it selects the object or prepares a turn. Moving to
// another cell makes it a drag, and a prepared turn happens only on release.
void LevelEditor::HandleObjects() {
  if (isClicked && IsInsideBuildArea()) {
    const engine::Vector2 centre = editor_rules::CellCenter(ToCell(currentClickedTilePosition));
    if (firstClick) {
      // With something selected, a tap on an empty cell only closes the selection; the next tap
      // can create. A press that creates an object does not drag it, because hasClickedOnObject
      // stays false.
      if (IsEmptyTile()) {
        if (selectedObject)
          CloseObjectsProprieties();
        else if (HasTile())
          CreateObject(centre);
      } else {
        hasClickedOnObject = true;
        lastClickedObjectPosition = currentClickedTilePosition;
        lastClickedTileId = currentClickedTileId;
        engine::GameObject* object = GetPlaceholderObject(centre);
        if (object != nullptr && selectedObject.get() != object) {
          selectedObject.Reset(object);
          // The first press on an object selects it. Another press on the same object prepares a
          // turn, provided the rotation button is showing, which means its kind can rotate.
          ObjectProprieties(centre);
        } else if (object != nullptr && Shown(rotationButton)) {
          clickDoRotateObject = true;
        }
      }
      firstClick = false;
    } else if (currentClickedTileId != lastClickedTileId && hasClickedOnObject) {
      hasClickedOnObject = false;
      // Cancels the prepared turn, so dragging an object does not also rotate it on release.
      clickDoRotateObject = false;
      isDragingObjects = true;
      HideSelector();
    }
    // Moves only what is seen, cell by cell. _objectData._position is left alone so that
    // ReleaseObject can go back to it.
    if (isDragingObjects && selectedObject)
      selectedObject->transform().SetPosition({centre.x, centre.y, 0});
  }
  // Stands outside the block above because isClicked is already false on the frame of the release.
  if (!isClicked && clickDoRotateObject) {
    clickDoRotateObject = false;
    RotateObject();
  }
}

// ---- queries ----------------------------------------------------------------------------

bool LevelEditor::IsInsideBuildArea() const {
  return editor_rules::IsInsideBuildArea(pointerWorld_, mapWidth, mapHeight);
}

// Asks about objects only; what the ground is made of is HasTile's question.
bool LevelEditor::IsEmptyTile() const {
  const engine::Vector2 centre = editor_rules::CellCenter(ToCell(currentClickedTilePosition));
  return engine::Physics2D::OverlapCircle(centre, kEmptyTileRadius, placeholdersLayerMask) ==
         nullptr;
}

// True for floor alone, not for border, water or sand. Without a tile map it is false, so nothing
// can be placed.
bool LevelEditor::HasTile() const {
  return tilemap != nullptr &&
         tilemap->GetBrush(currentClickedTilePosition.x, currentClickedTilePosition.y) ==
             editor_rules::kFloorBrush;
}

// The collider may sit on a child of the placeholder, so the component is searched for up through
// the parents.
ObjectPlaceholder* LevelEditor::GetPlaceholderComponent(engine::Vector2 p) const {
  engine::Collider2D* hit = engine::Physics2D::OverlapCircle(p, kPickRadius, placeholdersLayerMask);
  return hit != nullptr ? hit->gameObject().GetComponentInParent<ObjectPlaceholder>() : nullptr;
}

engine::GameObject* LevelEditor::GetPlaceholderObject(engine::Vector2 p) const {
  ObjectPlaceholder* placeholder = GetPlaceholderComponent(p);
  return placeholder != nullptr ? &placeholder->gameObject() : nullptr;
}

// Gives null without a selection. A dynamic_cast of null is null as well, so callers cast the
// result to IRotate, IColor and the like without testing first.
ObjectPlaceholder* LevelEditor::selectedPlaceholder() const {
  return selectedObject ? selectedObject->GetComponent<ObjectPlaceholder>() : nullptr;
}

std::vector<ObjectPlaceholder*> LevelEditor::Placeholders() const {
  std::vector<ObjectPlaceholder*> out;
  if (placeholdersFather == nullptr) return out;
  for (engine::Transform* child : placeholdersFather->transform().children()) {
    // A destroyed object can still be listed among the children, and must not be counted as part
    // of the level.
    if (child->gameObject().destroyed()) continue;
    if (auto* placeholder = child->gameObject().GetComponent<ObjectPlaceholder>())
      out.push_back(placeholder);
  }
  return out;
}

// ---- tiles ------------------------------------------------------------------------------

void LevelEditor::PaintTile(CellPosition cell, uint32_t brush) {
  if (tilemap == nullptr) return;
  tilemap->SetTile(cell.x, cell.y, 0, brush, 0);
  UpdateTileMap();
}

void LevelEditor::EraseTile(CellPosition cell) { PaintTile(cell, editor_rules::kBorderBrush); }

void LevelEditor::UpdateTileMap() {
  if (tilemap != nullptr) tilemap->Rebuild();
  if (InGameSceneManager* scene = InGameSceneManager::Instance)
    scene->UpdateCamera(0, 0, static_cast<float>(mapWidth), static_cast<float>(mapHeight));
}

// ---- objects ----------------------------------------------------------------------------

engine::GameObject* LevelEditor::CreateObject(engine::Vector2 p) {
  // Kind 0 is the ball and kind 1 the hole, and a level holds one of each. The flags are only read
  // here.
  if ((objectId == 1 && holeCreated) || (objectId == 0 && ballCreated)) return nullptr;
  if (objectId < 0 || objectId >= static_cast<int32_t>(objectsPlaceHolders.size()) ||
      !objectsPlaceHolders[static_cast<size_t>(objectId)]) {
    engine::Log::Warning("No placeholder for object kind {}", objectId);
    return nullptr;
  }
  engine::GameObject& object = engine::Instantiate(
      objectsPlaceHolders[static_cast<size_t>(objectId)], PlaceholderName(objectId),
      placeholdersFather != nullptr ? &placeholdersFather->transform() : nullptr, {p.x, p.y, 0}, 0);
  if (auto* placeholder = object.GetComponent<ObjectPlaceholder>()) {
    placeholder->UpdatePosition();
    // Set before ObjectProprieties below, which copies the speed into the panel; 1 lies within the
    // allowed 0..3.
    placeholder->_objectData.velocity = 1;
  }
  selectedObject.Reset(&object);
  ObjectProprieties(p);
  return &object;
}

// Fills the property panel for the selection, which must already be set. The controls shown follow
// from the interfaces the placeholder implements, so a new kind gets its buttons by deriving from
// IRotate, ISwitch, IColor or IVelocity.
void LevelEditor::ObjectProprieties(engine::Vector2 p) {
  SetShown(objectPriprietiesGroup, true);
  SetShown(frameObjectGroupSelector, false);
  ShowSelector(p);
  ObjectPlaceholder* placeholder = selectedPlaceholder();
  SetShown(rotationButton, dynamic_cast<IRotate*>(placeholder) != nullptr);
  SetShown(switchStateButton, dynamic_cast<ISwitch*>(placeholder) != nullptr);
  SetShown(colorStats, dynamic_cast<IColor*>(placeholder) != nullptr);
  RefreshColorMarks();
  if (selectedName != nullptr && placeholder != nullptr) {
    const PlaceholderKind* kind = FindPlaceholderKind(placeholder->_id);
    selectedName->SetTerm(kind != nullptr ? "editor_kind_" + std::string(kind->kindName) : "");
  }
  const bool hasSpeed = dynamic_cast<IVelocity*>(placeholder) != nullptr;
  SetShown(velocityStats, hasSpeed);
  if (hasSpeed && objectVelocity != nullptr)
    objectVelocity->SetText(std::to_string(placeholder->_objectData.velocity));
}

// Ends a drag by settling the object in the cell or sending it back. Without a drag it returns at
// once, so a plain tap moves nothing.
void LevelEditor::ReleaseObject() {
  if (!isDragingObjects) return;
  isDragingObjects = false;
  ObjectPlaceholder* placeholder = selectedPlaceholder();
  if (placeholder == nullptr) return;
  engine::Collider2D* collider = placeholder->collider;
  // Off while testing the cell, so the object does not count against itself.
  if (collider != nullptr) collider->SetEnabled(false);
  engine::Transform& t = placeholder->transform();
  // Both branches switch the collider on again; if one did not, the object could no longer be
  // picked and its cell would count as empty. A drop on water fails HasTile and returns the object
  // to its stored position.
  if (CanEditTile() && HasTile()) {
    const engine::Vector2 centre = editor_rules::CellCenter(ToCell(currentClickedTilePosition));
    t.SetPosition({centre.x, centre.y, 0});
    if (collider != nullptr) collider->SetEnabled(true);
    placeholder->UpdatePosition();
    ShowSelector(centre);
  } else {
    const engine::Vector2 stored = placeholder->_objectData._position;
    t.SetPosition({stored.x, stored.y, 0});
    if (collider != nullptr) collider->SetEnabled(true);
    ShowSelector(stored);
  }
}

// Does nothing for a kind that cannot rotate, so the R key may call it for whatever is selected.
void LevelEditor::RotateObject() {
  if (auto* rotate = dynamic_cast<IRotate*>(selectedPlaceholder())) rotate->Rotate();
}

void LevelEditor::SwitchState() {
  if (auto* toggle = dynamic_cast<ISwitch*>(selectedPlaceholder())) toggle->ChangeState();
}

void LevelEditor::SetColor(int32_t c) {
  if (auto* colored = dynamic_cast<IColor*>(selectedPlaceholder())) colored->SetColor(c);
  RefreshColorMarks();
}

// A mark's index is its colour number: colour 2 lights colorMarks[2] alone. Without a selection
// all marks go off.
void LevelEditor::RefreshColorMarks() {
  const ObjectPlaceholder* placeholder = selectedPlaceholder();
  for (size_t i = 0; i < colorMarks.size(); ++i)
    SetShown(colorMarks[i],
             placeholder != nullptr && placeholder->_objectData.color == static_cast<int32_t>(i));
}

void LevelEditor::ChangeVelocity(int32_t delta) {
  ObjectPlaceholder* placeholder = selectedPlaceholder();
  auto* moving = dynamic_cast<IVelocity*>(placeholder);
  if (moving == nullptr) return;
  // The step is limited before it is shown or stored: at 3, a delta of 1 leaves 3.
  const int32_t v = editor_rules::StepVelocity(placeholder->_objectData.velocity, delta);
  if (objectVelocity != nullptr) objectVelocity->SetText(std::to_string(v));
  moving->SetVelocity(v);
}

void LevelEditor::DeleteObject() {
  if (selectedObject) engine::Destroy(*selectedObject);
  CloseObjectsProprieties();
}

void LevelEditor::ShowSelector(engine::Vector2 p) {
  if (selector == nullptr) return;
  selector->transform().SetPosition({p.x, p.y, 0});
  selector->SetActive(true);
}

void LevelEditor::HideSelector() { SetShown(selector, false); }

// ---- the level --------------------------------------------------------------------------

void LevelEditor::RefreshParTexts() {
  if (parText != nullptr) parText->SetText(std::to_string(par));
  if (chancesText != nullptr) chancesText->SetText(std::to_string(maxStrokes));
}

// Both values are read back because changing one may move the other to keep 1 <= par <=
// maxStrokes; ChangeChances does the same.
void LevelEditor::ChangePar(int32_t delta) {
  const auto next = editor_rules::ChangePar({par, maxStrokes}, delta);
  par = next.par;
  maxStrokes = next.maxStrokes;
  RefreshParTexts();
}

void LevelEditor::ChangeChances(int32_t delta) {
  const auto next = editor_rules::ChangeChances({par, maxStrokes}, delta);
  par = next.par;
  maxStrokes = next.maxStrokes;
  RefreshParTexts();
}

// Clearing cannot be undone here, so the popup gets it as a callback. Without a popup the map is
// cleared at once.
void LevelEditor::ClearMap() {
  if (popup == nullptr) {
    OkClearMap();
    return;
  }
  popup->ShowTerm("popupEditorCleanLevel", [this] { OkClearMap(); });
}

void LevelEditor::OkClearMap() {
  if (tilemap != nullptr) {
    // Covers the map and two cells around it. At width 10, x runs from -2 to 11, and ClearedBrush
    // puts the frame on -2 and 11 and the border on the rest.
    for (int32_t x = -2; x <= mapWidth + 1; ++x)
      for (int32_t y = -2; y <= mapHeight + 1; ++y)
        tilemap->SetTile(x, y, 0, editor_rules::ClearedBrush(x, y, mapWidth, mapHeight), 0);
  }
  if (placeholdersFather != nullptr) {
    for (engine::Transform* child : placeholdersFather->transform().children())
      engine::Destroy(child->gameObject());
  }
  // CreateObject refuses a ball or hole while these are set, so they have to go together with the
  // objects.
  ballCreated = false;
  holeCreated = false;
  UpdateTileMap();
  ChangeToTileEditMode();
  // Otherwise TestLevel would give the old level's name and difficulty to the new one.
  SaveLoadManager::Ensure().levelTestData = LevelData();
}

// Collects one colour entry for each portal. Colours {0, 0, 1} are a problem, since colour 1 has
// no partner, while {0, 0, 1, 1} pass.
bool LevelEditor::CheckObjects() {
  std::vector<int32_t> portalColors;
  for (ObjectPlaceholder* placeholder : Placeholders())
    if (dynamic_cast<PortalPlaceholder*>(placeholder) != nullptr)
      portalColors.push_back(placeholder->_objectData.color);
  const std::string_view problem = editor_rules::CheckLevel(ballCreated, holeCreated, portalColors);
  if (problem.empty()) return true;
  if (popup != nullptr)
    popup->ShowTerm(std::string(problem));
  else
    engine::Log::Warning("{}", engine::Loc::Get(std::string(problem)));
  return false;
}

// Checks the objects, writes the map into levelTestData, checks that result against the limits,
// and only then restarts the scene. A failure at either check leaves the editor open.
void LevelEditor::TestLevel() {
  if (!CheckObjects()) return;
  SaveLoadManager& files = SaveLoadManager::Ensure();
  // Copied by value, since the conversion below writes to the level these come from.
  const std::string name = files.levelTestData.name;
  const int32_t difficulty = files.levelTestData.difficulty;
  if (tilemap != nullptr)
    files.ConvertLevelToLevelData(*tilemap, currentTileSet, mapHeight, mapWidth, par, maxStrokes,
                                  name, difficulty);
  if (auto problems = LevelProblems(files.levelTestData); !problems.empty()) {
    engine::Log::Error("Level \"{}\" cannot be played: {}", name, JoinProblems(problems));
    if (popup != nullptr) popup->ShowPopup(engine::Loc::Get("editor_level_over_limits"));
    return;
  }
  // Set before the restart, so the flag is already in place when the scene starts again.
  if (GameManagerGod* gm = Manager()) gm->testingLevel = true;
  if (InGameSceneManager* scene = InGameSceneManager::Instance) scene->RestartScene();
}

// Starts the sequence without checking or converting the map on screen, so edits not yet in
// levelTestData are not carried over.
void LevelEditor::PlayLevelSequence() {
  if (GameManagerGod* gm = Manager()) {
    gm->testingLevel = true;
    gm->playLevelSequnce = true;
  }
  if (InGameSceneManager* scene = InGameSceneManager::Instance) scene->RestartScene();
}

// Counts the bot texts stored under the current level's id. An id that fails the check gives 0.
void LevelEditor::UpdateBotCount() {
  const std::string& id = SaveLoadManager::Ensure().levelTestData.id;
  botCount_ = 0;
  // Ids name resource folders: only a real id may become a path.
  if (CustomLevelFiles::CheckLevelId(id).empty() && engine::App::Current() != nullptr) {
    const std::string path = std::string(kBotsFolder) + id;
    botCount_ = static_cast<int32_t>(engine::Resources::LoadAllText(path).size());
    // No texts in a folder of that name may still mean a single text at the path itself, which
    // counts as one bot.
    if (botCount_ == 0 && engine::Resources::LoadText(path)) botCount_ = 1;
  }
  if (levelBotCount != nullptr) levelBotCount->SetText(std::to_string(botCount_));
}

void LevelEditor::DeleteLevelBots() {
  SaveLoadManager::Ensure().RemoveLevelBots(SaveLoadManager::Ensure().levelTestData);
  // Counts again from the resources, so the number shows what is really left.
  UpdateBotCount();
}

}  // namespace golf
