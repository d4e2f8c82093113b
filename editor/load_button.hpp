#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "core/level_data.hpp"
#include "engine/core/object.hpp"

namespace engine::ui {
class Text;
}

namespace golf {

struct LevelEditorFileData;
class ThumbnailImage;

// One row of the editor's level list: a built-in level, a level file of this device or (later)
// an uploaded level. Its buttons open, delete and reorder the level it stands for.
class LoadButton : public engine::Component {
 public:
  LevelData levelData;
  engine::ui::Text* idText = nullptr;
  engine::ui::Text* levelName = nullptr;
  int32_t index_ = 0;
  ThumbnailImage* levelThumbnail = nullptr;
  bool isCloudLevel = false;
  bool isCustomLevel = false;
  int32_t worldID = 0;
  // The file a local row was listed from; Delete removes that very file.
  std::filesystem::path levelFile;
  // Reordering is for built-in rows only.
  engine::GameObject* moveButtons = nullptr;

  LoadButton() { wantsUpdate = false; }

  void SetButton(const LevelData& level, int32_t index, bool cloud, bool custom);
  void SetButton(const LevelEditorFileData& file, int32_t index, bool cloud, bool custom);

  void LoadThisLevel();
  void Delete();
  void MoveUp();
  void MoveDown();

 private:
  void ShowTexts();
};

}  // namespace golf
