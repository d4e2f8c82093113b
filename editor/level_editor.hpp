#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/cloud_records.hpp"
#include "core/level_data.hpp"
#include "core/level_editor_file_data.hpp"
#include "core/world_data.hpp"
#include "editor/custom_level_files.hpp"
#include "editor/editor_rules.hpp"
#include "engine/core/instance.hpp"
#include "engine/core/object.hpp"
#include "engine/physics/layer_mask.hpp"

namespace engine {
class Tilemap;
namespace ui {
class Text;
class InputField;
class ScrollList;
}  // namespace ui
}  // namespace engine

namespace golf {

class ObjectPlaceholder;
class PopupSimple;
class EditorWorldChooser;
class LoadButton;

enum class EditorMode : int32_t {
  Tiles = 0,
  Load = 1,
  Save = 2,
  Objects = 3,
  CloudLoad = 4,
};

// Palette entries hidden while one world is current.
struct ItemsToDeactivate {
  std::vector<engine::GameObject*> items;
};

// Position of a cell (x, y); the editor's ids of cells are y + x * mapHeight.
struct CellPosition {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const CellPosition&) const = default;
};

// The level editor: paints cells, places and edits objects, keeps par and chances, checks that
// a level can be played and starts its test play. It runs inside the in-game scene in the
// editor mode, on that scene's tilemap and object container.
class LevelEditor : public engine::Component, public engine::SingleInstance<LevelEditor> {
 public:
  static constexpr float kEmptyTileRadius = 0.25f;
  static constexpr float kPickRadius = 0.5f;
  static constexpr const char* kBotsFolder = "Levels/Bots/";

  // State (names as the rest of the game knows them).
  int32_t objectId = 0;
  int32_t tileTypeSelected = 1;
  int32_t currentTileSet = 0;
  // A new level's build area; a stored level brings its own size.
  int32_t mapWidth = 11;
  int32_t mapHeight = 16;
  int32_t par = 3;
  int32_t maxStrokes = 3;
  bool isClicked = false;
  bool firstClick = false;
  bool hasClickedOnObject = false;
  bool clickDoRotateObject = false;
  bool isDragingObjects = false;
  int32_t lastClickedTileId = -1;
  int32_t currentClickedTileId = -1;
  CellPosition lastClickedObjectPosition;
  CellPosition currentClickedTilePosition;
  engine::Weak<engine::GameObject> selectedObject;
  EditorMode _editorMode = EditorMode::Tiles;
  bool ballCreated = false;
  bool holeCreated = false;
  engine::Vector2 tileOffset{0.5f, 0.5f};
  std::vector<engine::Prefab> objectsPlaceHolders;  // by object id: 0 the ball, 1 the hole
  engine::LayerMask placeholdersLayerMask;
  engine::GameObject* placeholdersFather = nullptr;
  engine::Tilemap* tilemap = nullptr;

  // Controls, set by the editor's canvas. Any may be missing (headless rule tests).
  std::vector<engine::GameObject*> developmentOnly;
  std::vector<engine::GameObject*> playerOnly;
  std::vector<engine::GameObject*> allItems;
  std::vector<ItemsToDeactivate> itemsToDeactivate;  // by worldId
  engine::ui::Text* parText = nullptr;
  engine::ui::Text* chancesText = nullptr;
  engine::GameObject* parGroup = nullptr;
  engine::GameObject* strokeGroup = nullptr;
  engine::Prefab selectorTemplate;
  engine::GameObject* selector = nullptr;
  engine::GameObject* buildAreaGrid = nullptr;  // editing aids left out of thumbnails
  engine::GameObject* objectsGroup = nullptr;   // its children are ordered by object id
  engine::GameObject* frameObjectGroupSelector = nullptr;
  engine::GameObject* tileGroup = nullptr;
  std::vector<engine::GameObject*> tileGroupSelectables;
  engine::GameObject* frameTileGroupSelector = nullptr;
  engine::GameObject* objectPriprietiesGroup = nullptr;
  engine::GameObject* rotationButton = nullptr;
  engine::GameObject* switchStateButton = nullptr;
  engine::GameObject* colorStats = nullptr;
  std::vector<engine::GameObject*> colorMarks;  // by colour index: marks the object's colour
  engine::GameObject* velocityStats = nullptr;
  engine::ui::Text* objectVelocity = nullptr;
  engine::ui::Text* selectedName = nullptr;  // what the properties panel is about
  engine::ui::Text* levelBotCount = nullptr;
  PopupSimple* popup = nullptr;
  // Storage screens.
  engine::GameObject* loadGroup = nullptr;
  engine::GameObject* saveGroup = nullptr;
  engine::GameObject* saveButton = nullptr;
  engine::ui::InputField* levelNameInputField = nullptr;
  // The save form's share code of the level as last saved (golf level import reads it).
  engine::ui::InputField* shareCodeField = nullptr;
  void ShowShareCode();
  engine::ui::InputField* levelDifficultyInputField = nullptr;
  engine::GameObject* textfeedback = nullptr;
  engine::ui::ScrollList* loadlevelsContentTransform = nullptr;
  engine::GameObject* emptyListText = nullptr;  // shown while the list is empty
  EditorWorldChooser* worldChooser = nullptr;
  // The canvas follows the world's look (the tile palette's pictures).
  std::function<void(const WorldData&)> onWorldChanged;

  LevelEditor();
  ~LevelEditor() override;

  void Awake() override;
  void OnDestroy() override;
  void Update() override;

  // Once every object of the scene exists (the editor mode of the in-game scene calls it).
  void SetUp();

  // Modes.
  void ChangeToTileEditMode();
  void SetTileType(int32_t t);
  void SetEditObjectMode();
  void ChangeObjectId(int32_t id);
  void CloseAllScreens();
  void CloseObjectsProprieties();
  void ChangeCurrentWorld(const WorldData& world, bool setLoadMode);

  // The selected object.
  void RotateObject();
  void SwitchState();
  void SetColor(int32_t c);
  void ChangeVelocity(int32_t delta);
  void DeleteObject();

  // The level.
  void ChangePar(int32_t delta);
  void ChangeChances(int32_t delta);
  void ClearMap();
  void OkClearMap();
  bool CheckObjects();
  void TestLevel();
  void PlayLevelSequence();
  void UpdateBotCount();
  void DeleteLevelBots();
  int32_t botCount() const { return botCount_; }

  // Storage screens.
  void SetLoadMode();
  void SetSaveMode();
  void SaveCurrentLevel();
  void LoadSavedState(int32_t l, const LevelData& level, bool isCloudLevel, bool isCutomLevel,
                      int32_t worldID);
  // A local level goes with `file`, the file its row was listed from; without one, with the
  // file its id names.
  void DeleteState(int32_t id, const LevelData& level, engine::GameObject* g, int32_t worldID,
                   bool isCloudLevel, bool isCutomLevel, const std::filesystem::path& file = {});
  void MoveStateUp(int32_t id);
  void MoveStateDown(int32_t id);
  // Cloud screens (editor/editor_cloud.cpp): the player's uploads, and uploading.
  void SetCloudLoadMode();
  void UploadLevel();
  // The Cloud and Upload buttons work once the database is up and the version was checked.
  static bool CloudReady();
  // The cloud list has its answer (tests, screenshots).
  bool cloudListLoading() const { return cloudLoading_; }

  // Cell queries on the cell under the pointer.
  bool IsInsideBuildArea() const;
  bool IsEmptyTile() const;
  bool CanEditTile() const { return IsInsideBuildArea() && IsEmptyTile(); }
  bool HasTile() const;
  engine::GameObject* GetPlaceholderObject(engine::Vector2 p) const;
  ObjectPlaceholder* GetPlaceholderComponent(engine::Vector2 p) const;

  // Edits.
  void PaintTile(CellPosition cell, uint32_t brush);
  void EraseTile(CellPosition cell);
  void UpdateTileMap();
  engine::GameObject* CreateObject(engine::Vector2 p);
  void ObjectProprieties(engine::Vector2 p);
  void ReleaseObject();

  ObjectPlaceholder* selectedPlaceholder() const;
  // Every placeholder under the container, in child order (objects being destroyed left out).
  std::vector<ObjectPlaceholder*> Placeholders() const;
  // The world point under the pointer (through the main camera).
  engine::Vector2 PointerWorld() const { return pointerWorld_; }
  // Rows the level list shows now.
  int listedCount() const {
    if (listingCloud_) return static_cast<int>(listedCloud_.size());
    return static_cast<int>(listingFiles_ ? listedFiles_.size() : listedLevels_.size());
  }

 private:
  void HandleKeys();
  void HandlePopupKeys();
  void HandlePointer();
  void HandleTiles();
  void HandleObjects();
  void RefreshParTexts();
  void RefreshColorMarks();
  void ShowSelector(engine::Vector2 p);
  void HideSelector();
  void FillLevelList();
  engine::Routine SavingRoutine();
  engine::Routine CloudListRoutine();
  engine::Routine UploadRoutine();
  engine::Routine CloudDeleteRoutine(LevelData level, int32_t worldID, engine::GameObject* row);
  int32_t DifficultyFromField() const;
  std::string NameFromField() const;

  void BindRow(engine::GameObject& row, int index);
  std::vector<LevelData>* BuiltInLevels();

  engine::Vector2 pointerWorld_;
  int32_t botCount_ = 0;
  bool wasTyping_ = false;  // a text field had the keys last frame
  // What the level list shows: the current world's built-in levels or its level files.
  bool listingFiles_ = true;
  std::vector<LevelData> listedLevels_;
  std::vector<CustomLevelFiles::ListedLevel> listedFiles_;
  bool listingCloud_ = false;
  bool cloudLoading_ = false;
  std::vector<CustomLevelRequest> listedCloud_;
};

}  // namespace golf
