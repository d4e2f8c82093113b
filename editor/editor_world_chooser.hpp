#pragma once

#include <string>
#include <vector>

#include "core/world_data.hpp"
#include "engine/core/object.hpp"

namespace engine::ui {
class Dropdown;
}

namespace golf {

// The localisation term of a world's name: "world_name_" and the world's folder
// ("world_name_versus_0"). A world whose name the language tables lack (content added without
// its terms) gets its own worldName as the English text, so it still reads as a name.
std::string WorldNameTerm(const WorldData& world);

// The world selector of the level list: the game manager's worlds in order (on players'
// devices only the battle worlds). Choosing one starts a new empty level in it and lists its
// levels.
class EditorWorldChooser : public engine::Component {
 public:
  engine::ui::Dropdown* dropdown = nullptr;
  std::vector<const WorldData*> worlds;

  EditorWorldChooser() { wantsUpdate = false; }
  void Start() override;
  // Fills the options from the game manager and selects the current world.
  void SetUp();
  void ChooseWorld(int index);
};

}  // namespace golf
