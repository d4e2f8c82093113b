#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"

namespace engine {
class Animator;
namespace ui {
class Button;
class Image;
class RectTransform;
class Text;
}  // namespace ui
}  // namespace engine

namespace golf {

class CommunityList;
class ExploreGroup;
struct LevelData;

// Kept for the level buttons' authored hooks; they record nothing.
class LevelAcheivments {
 public:
  static void SetLevelComplete(bool completed);
  static void Par(int32_t par, int32_t strokes);
  static void CollectedCoins(int32_t totalCoins, int32_t collectedCoins);
};

// One button of the level grid: locked, open or completed, and for a completed level whether
// par was reached and the coin collected.
class ExploreLevelButton : public engine::Component {
 public:
  // What a button shows for a saved level; an index of -1 is no image.
  struct Look {
    int32_t buttonSprite = 0;
    int32_t parSprite = -1;
    int32_t coinSprite = -1;
    int32_t numberColor = 0;
    bool showNumber = false;
    bool interactable = false;
    const char* clip = nullptr;
    bool operator==(const Look&) const = default;
  };
  static Look LookFor(int32_t levelState, bool par, bool coin);

  int32_t id = 0;  // the level's number in the game-wide sequence, from 1
  int32_t levelState = 0;
  ExploreGroup* exploreGroup = nullptr;
  engine::ui::Image* buttonImage = nullptr;
  engine::ui::Image* parImage = nullptr;
  engine::ui::Image* coinImage = nullptr;
  engine::ui::Text* levelNumber = nullptr;
  std::vector<std::string> buttonsSprites;  // locked, open, completed, perfect
  std::vector<std::string> parSprites;
  std::vector<std::string> coinSprites;
  std::vector<engine::Color> levelNumberColor;
  std::string noneSprite;
  engine::ui::Button* button = nullptr;
  engine::Animator* animator = nullptr;

  ExploreLevelButton() { wantsUpdate = false; }
  void Awake() override;

  void SetButton(int32_t levelId, int32_t state, bool par, bool coin);
  void SelectThisLevel();

 private:
  void ShowAchievement(engine::ui::Image* image, const std::vector<std::string>& sprites,
                       int32_t index);
};

// The solo way through the worlds: a row of planets scrolled with arrows and, under it, the
// level buttons of the world in the middle. After the last world comes the Community planet,
// whose panel lists the approved uploads instead of a level grid.
class ExploreGroup : public engine::Component {
 public:
  // Distance between two planets of the row, in row units, and canvas units per row unit.
  static constexpr float kPlanetSpacing = 10.625f;
  static constexpr float kCanvasPerUnit = 56;
  static constexpr float kGlideStop = 0.1f;
  static constexpr int32_t kColumns = 5;
  static constexpr float kCellHeight = 182;

  int32_t selectedPlanet = -1;
  int32_t currentWorld = -1;
  engine::Vector3 targetPos;
  std::vector<ExploreLevelButton*> levelButtons;  // a pool that only grows

  // Content.
  engine::ui::Image* worldNameImage = nullptr;
  engine::Prefab buttonTemplate;
  engine::GameObject* buttonsGroupContent = nullptr;
  engine::GameObject* leftArrow = nullptr;
  engine::GameObject* rightArrow = nullptr;
  engine::ui::RectTransform* logoGroups = nullptr;               // the planets row
  std::vector<std::vector<engine::ui::Image*>> worldsRenderers;  // per world's planet
  std::vector<std::string> worldsTextures;
  std::string blackTex;                          // empty: the planet's own picture in shadow
  std::vector<engine::GameObject*> planetLocks;  // shown on a planet in its dark look
  engine::GameObject* levelsPanel = nullptr;
  engine::GameObject* questPanel = nullptr;
  engine::ui::Image* questPanelBtn = nullptr;
  engine::ui::Text* worldProgress = nullptr;
  engine::GameObject* progressPill = nullptr;    // hidden under the quests panel's ribbon
  engine::GameObject* communityPanel = nullptr;  // none: no Community planet
  CommunityList* communityList = nullptr;
  engine::GameObject* communityTitle = nullptr;
  bool onCommunity = false;
  engine::Color green = engine::Color::FromBytes(63, 200, 110);
  engine::Color yellow = engine::Color::FromBytes(255, 200, 40);

  ExploreGroup() { wantsUpdate = false; }
  void OnEnable() override;

  void ChangePLanet(int32_t i);
  void PlayLevel(int32_t l);
  // Plays a Community world level in explore mode, drawn in the look of world `world`.
  void PlayCommunityLevel(const LevelData& level, int32_t world);
  void ToggleQuestPanel();

  void RefreshPlanets();
  void RefreshWorld();
  void RefreshButtons();
  void RefreshCommunityProgress();

  // A locked first level of a world opens for the first world, or once the world before it
  // is completed.
  static bool FirstLevelOpens(int32_t worldId, bool previousWorldCompleted) {
    return worldId <= 0 || previousWorldCompleted;
  }
  static float RowX(int32_t planet) { return -kPlanetSpacing * static_cast<float>(planet); }
  // Starting speed of the background for a glide in direction `i`.
  static float GlideStartSpeed(int32_t i) { return i <= 0 ? -60.0f : 50.0f; }
  static float GlideSpeed(float startSpeed, float distance, float startDistance);

  bool gliding() const { return glide_.running(); }
  float rowX() const;

 private:
  engine::Routine LerpPlanetsPosition(int32_t direction);
  void SetRowX(float x);
  void PlaceButton(engine::GameObject& button, int32_t k);
  // The panel under the planets: the level grid, or the Community list.
  engine::GameObject* ContentPanel() const;
  engine::RoutineHandle glide_;
};

}  // namespace golf
