/*
 * Runs the world picker: a row of planets, the level buttons of the chosen world, and one more
 * planet after the worlds for the Community list. A change of planet sets the world index or
 * onCommunity; RefreshWorld then derives selectedPlanet, arrows and title, RefreshButtons fills
 * the matching panel, and the row glides over. The world index is held by GameManagerGod, while a
 * Community level travels through CommunityLevelToPlay, by which OnEnable recognises the way back.
 */
#include "menus/explore_window.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/game_manager_god.hpp"
#include "engine/anim/animator.hpp"
#include "engine/core/time.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/text.hpp"
#include "menus/community_list.hpp"
#include "menus/initial_scene_manager.hpp"
#include "menus/menu_audio.hpp"
#include "menus/menu_seams.hpp"
#include "menus/universe.hpp"
#include "play/community_play.hpp"

namespace golf {

namespace {
// A world not yet open: its own picture in the shade, so the next planet is there to see, dim
// and locked, rather than a blank card.
constexpr engine::Color kShadowed{0.42f, 0.38f, 0.62f, 1};
}  // namespace

void LevelAcheivments::SetLevelComplete(bool) {}
void LevelAcheivments::Par(int32_t, int32_t) {}
void LevelAcheivments::CollectedCoins(int32_t, int32_t) {}

// Level button. -------------------------------------------------------------------------------

ExploreLevelButton::Look ExploreLevelButton::LookFor(int32_t levelState, bool par, bool coin) {
  Look look;
  switch (static_cast<LevelState>(levelState)) {
    case LevelState::Completed:
      // "Idle": a pooled button that was open must not keep pulsing once completed.
      if (par && coin) {
        look = {3, 1, 1, 2, true, true, "Idle"};
      } else {
        // One achievement alone uses sprite 0 and the other gets -1, which ShowAchievement hides:
        // par without coins gives 0 and -1, coins without par -1 and 0.
        look = {2, par ? 0 : -1, !par && coin ? 0 : -1, 1, true, true, "Idle"};
      }
      break;
    case LevelState::Open: look = {1, -1, -1, 0, true, true, "ColorShift"}; break;
    // Any other value, Locked included, ends here and gets a button that cannot be pressed.
    default: look = {0, -1, -1, 0, false, false, "EmptyState"}; break;
  }
  return look;
}

void ExploreLevelButton::Awake() {
  // The listener reads id when pressed, so SetButton can give a pooled button another level
  // without adding a listener again.
  if (button != nullptr) button->onClick.AddListener([this] { SelectThisLevel(); });
}

void ExploreLevelButton::ShowAchievement(engine::ui::Image* image,
                                         const std::vector<std::string>& sprites, int32_t index) {
  if (image == nullptr) return;
  const bool shown = index >= 0 && static_cast<size_t>(index) < sprites.size();
  image->SetSprite(shown ? sprites[static_cast<size_t>(index)] : noneSprite);
  image->gameObject().SetActive(shown);
}

void ExploreLevelButton::SetButton(int32_t levelId, int32_t state, bool par, bool coin) {
  id = levelId;
  levelState = state;
  const Look look = LookFor(state, par, coin);
  if (levelNumber != nullptr) {
    levelNumber->SetText(look.showNumber ? std::to_string(levelId) : std::string());
    if (static_cast<size_t>(look.numberColor) < levelNumberColor.size())
      levelNumber->color = levelNumberColor[static_cast<size_t>(look.numberColor)];
  }
  if (buttonImage != nullptr && static_cast<size_t>(look.buttonSprite) < buttonsSprites.size())
    buttonImage->SetSprite(buttonsSprites[static_cast<size_t>(look.buttonSprite)]);
  ShowAchievement(parImage, parSprites, look.parSprite);
  ShowAchievement(coinImage, coinSprites, look.coinSprite);
  if (button != nullptr) button->SetInteractable(look.interactable);
  if (animator != nullptr && look.clip != nullptr) animator->Play(look.clip);
}

void ExploreLevelButton::SelectThisLevel() {
  PlayMenuSound("confirmInteraction");
  if (animator != nullptr) animator->Play("PopButtonAnim");
  // id is the number on the button, counted from 1, while PlayLevel takes a position counted from
  // 0: button 5 asks for 4.
  if (exploreGroup != nullptr) exploreGroup->PlayLevel(id - 1);
}

// Explore group. ------------------------------------------------------------------------------

void ExploreGroup::OnEnable() {
  // Closed before RefreshButtons runs, which keeps both the levels and the Community panel hidden
  // while the quests are active.
  if (questPanel != nullptr) questPanel->SetActive(false);
  if (progressPill != nullptr) progressPill->SetActive(true);
  if (questPanelBtn != nullptr) {
    const bool done = MenuHooks().hasQuestCompleted && MenuHooks().hasQuestCompleted();
    questPanelBtn->color = done ? yellow : green;
  }
  GameManagerGod* gm = GameManagerGod::Instance;
  if (gm == nullptr) return;
  // An index left by the editor, which counts the battle worlds too, names no solo world: the
  // first world, as CurrentWorld() reads it (else the row would stop past the worlds).
  if (gm->CurrentWorldIndex() >= gm->WorldsCount()) gm->CurrentWorldIndex(0);
  // Back from a Community level: its list again, and the world that was shown before it.
  if (CommunityLevelToPlay() != nullptr) {
    CommunityLevelToPlay().reset();
    // PlayCommunityLevel moved the index to the level's own world; this undoes it before the index
    // is used below. A negative value leaves the index alone.
    if (CommunityReturnWorld() >= 0) gm->CurrentWorldIndex(CommunityReturnWorld());
    onCommunity = communityPanel != nullptr;
  }
  // The Community planet sits one place after the worlds: with 4 worlds they are planets 0 to 3
  // and it is 4.
  selectedPlanet = onCommunity ? gm->WorldsCount() : gm->CurrentWorldIndex();
  targetPos = {RowX(selectedPlanet), 0, 0};
  StopRoutine(glide_);
  SetRowX(targetPos.x);
  RefreshPlanets();
  RefreshWorld();
  RefreshButtons();
}

void ExploreGroup::RefreshPlanets() {
  GameManagerGod* gm = GameManagerGod::Instance;
  if (gm == nullptr) return;
  const int32_t count = gm->WorldsCount();
  // A planet opens when the world before it is completed, so save i decides for planet i + 1. With
  // 3 worlds, i takes 0 and 1 and sets planets 1 and 2; planet 0 is not touched here.
  for (int32_t i = 0; i + 1 < count; ++i) {
    const size_t planet = static_cast<size_t>(i + 1);
    const SavedWorldData* saved = gm->GetSavedWorldData(i);
    const bool own = saved != nullptr && saved->comleted;
    if (planet < worldsRenderers.size()) {
      const std::string& picture =
          planet < worldsTextures.size() ? worldsTextures[planet] : blackTex;
      for (engine::ui::Image* renderer : worldsRenderers[planet]) {
        if (renderer == nullptr) continue;
        // Without a dark texture the dark look is the planet's own picture in shadow.
        renderer->SetSprite(own || blackTex.empty() ? picture : blackTex);
        renderer->color = own ? engine::Color::White() : kShadowed;
      }
    }
    if (planet < planetLocks.size() && planetLocks[planet] != nullptr)
      planetLocks[planet]->SetActive(!own);
  }
}

void ExploreGroup::RefreshWorld() {
  GameManagerGod* gm = GameManagerGod::Instance;
  if (gm == nullptr) return;
  currentWorld = gm->CurrentWorldIndex();
  if (InitialSceneManager::Instance != nullptr)
    InitialSceneManager::Instance->UpdateCoinsAndDiamonds();
  const int32_t count = gm->WorldsCount();
  selectedPlanet = onCommunity ? count : currentWorld;
  if (leftArrow != nullptr) leftArrow->SetActive(onCommunity || currentWorld > 0);
  // From the last world the arrow leads on only if there is a Community panel: with 3 worlds,
  // index 2 needs one, 0 and 1 do not.
  if (rightArrow != nullptr)
    rightArrow->SetActive(!onCommunity && (currentWorld < count - 1 || communityPanel != nullptr));
  if (worldNameImage != nullptr) {
    worldNameImage->gameObject().SetActive(!onCommunity);
    if (count > 0) worldNameImage->SetSprite(gm->CurrentWorld().worldNameImage);
  }
  if (communityTitle != nullptr) communityTitle->SetActive(onCommunity);
}

engine::GameObject* ExploreGroup::ContentPanel() const {
  return onCommunity && communityPanel != nullptr ? communityPanel : levelsPanel;
}

void ExploreGroup::RefreshCommunityProgress() {
  // The progress text is shared with the solo worlds, so a Community answer arriving after the
  // player moved on must not overwrite their count.
  if (!onCommunity || worldProgress == nullptr || communityList == nullptr) return;
  const int32_t done = communityList->FinishedCount();
  const int32_t listed = static_cast<int32_t>(communityList->levels.size());
  worldProgress->SetLocalized(
      [done, listed] { return std::to_string(done) + " / " + std::to_string(listed); });
}

void ExploreGroup::RefreshButtons() {
  GameManagerGod* gm = GameManagerGod::Instance;
  if (gm == nullptr || buttonsGroupContent == nullptr) return;
  const bool questsShown = questPanel != nullptr && questPanel->activeSelf();
  if (levelsPanel != nullptr) levelsPanel->SetActive(!questsShown && !onCommunity);
  if (communityPanel != nullptr) communityPanel->SetActive(!questsShown && onCommunity);
  if (onCommunity) {
    if (communityList != nullptr) communityList->Show();
    // Show() may keep the old rows while it reloads and then sets no new state, so without this
    // call the text would keep the solo world's count.
    RefreshCommunityProgress();
    return;
  }
  if (gm->WorldsCount() == 0) return;
  const WorldData& world = gm->CurrentWorld();
  const int32_t worldIndex = gm->CurrentWorldIndex();
  const int32_t levels = static_cast<int32_t>(world.Levels.size());
  // Hidden and shown again so that its layout follows the new count.
  buttonsGroupContent->SetActive(false);
  buttonsGroupContent->SetActive(true);
  int32_t completed = 0;
  for (int32_t k = 0; k < levels; ++k) {
    // Buttons are made only when a world has more levels than any shown so far, then kept for
    // reuse.
    if (static_cast<int32_t>(levelButtons.size()) < k + 1) {
      engine::GameObject& made =
          engine::Instantiate(buttonTemplate, "LevelButton", &buttonsGroupContent->transform());
      auto* made_button = made.GetComponent<ExploreLevelButton>();
      if (made_button == nullptr) return;
      made_button->exploreGroup = this;
      levelButtons.push_back(made_button);
    }
    ExploreLevelButton& b = *levelButtons[static_cast<size_t>(k)];
    b.gameObject().SetActive(true);
    PlaceButton(b.gameObject(), k);
    SavedLevelData* saved = gm->GetSavedLevelData(world.Levels[static_cast<size_t>(k)], worldIndex);
    if (saved == nullptr) continue;
    // The first level has none before it in this world, so the previous world's completion is what
    // counts; world 0 passes false. The new state is written through `saved`, so later readers of
    // that record see it too.
    if (k == 0 && saved->levelState == static_cast<int32_t>(LevelState::Locked)) {
      const SavedWorldData* previous =
          worldIndex > 0 ? gm->GetSavedWorldData(worldIndex - 1) : nullptr;
      if (FirstLevelOpens(world.worldId, previous != nullptr && previous->comleted))
        saved->levelState = static_cast<int32_t>(LevelState::Open);
    }
    if (saved->levelState == static_cast<int32_t>(LevelState::Completed)) ++completed;
    b.SetButton(gm->GetSequencedLevelCount(k) + 1, saved->levelState, saved->gotPar,
                saved->collectedCoins);
  }
  // Buttons left over from a larger world are hidden, not destroyed.
  for (size_t k = static_cast<size_t>(levels); k < levelButtons.size(); ++k)
    levelButtons[k]->gameObject().SetActive(false);
  // Room for every row of this world.
  if (auto* content = buttonsGroupContent->GetComponent<engine::ui::RectTransform>()) {
    // Rounds up: if kColumns were 4, 9 levels would give (9 + 3) / 4 = 3 rows. Of the extra 30,
    // PlaceButton uses 20 above the first row, which leaves 10 under the last.
    const int32_t rows = (levels + kColumns - 1) / kColumns;
    content->sizeDelta.y = static_cast<float>(rows) * kCellHeight + 30.0f;
  }
  if (worldProgress != nullptr) {
    const int32_t done = completed;
    worldProgress->SetLocalized(
        [done, levels] { return std::to_string(done) + " / " + std::to_string(levels); });
  }
}

// Places button k in the grid, measured from the top centre of the content. Columns spread evenly
// about the middle: if there were 5, the first would sit at (0 - 2) * 188 = -376 and the third at
// 0. Rows go down, so y is negative.
void ExploreGroup::PlaceButton(engine::GameObject& button, int32_t k) {
  auto* rect = button.GetComponent<engine::ui::RectTransform>();
  if (rect == nullptr) return;
  constexpr float kCellW = 188;
  constexpr float kCellH = kCellHeight;
  const int32_t col = k % kColumns;
  const int32_t row = k / kColumns;
  rect->anchorMin = rect->anchorMax = {0.5f, 1};
  rect->pivot = {0.5f, 0.5f};
  rect->SetAnchoredPosition({(static_cast<float>(col) - (kColumns - 1) / 2.0f) * kCellW,
                             -kCellH * 0.5f - 20 - static_cast<float>(row) * kCellH});
}

float ExploreGroup::rowX() const {
  return logoGroups != nullptr ? logoGroups->anchoredPosition().x / kCanvasPerUnit : 0;
}

void ExploreGroup::SetRowX(float x) {
  if (logoGroups == nullptr) return;
  logoGroups->SetAnchoredPosition({x * kCanvasPerUnit, logoGroups->anchoredPosition().y});
}

void ExploreGroup::ChangePLanet(int32_t i) {
  GameManagerGod* gm = GameManagerGod::Instance;
  if (gm == nullptr) return;
  const bool lastWorld = gm->CurrentWorldIndex() >= gm->WorldsCount() - 1;
  if (onCommunity) {
    // The Community planet is the last: from it only back to the last world.
    if (i >= 0) return;
    // The world index was left alone when the Community planet was entered, so dropping the flag
    // is enough to be back on the last world.
    onCommunity = false;
  } else if (i > 0 && lastWorld && communityPanel != nullptr) {
    onCommunity = true;
  } else {
    gm->CurrentWorldIndex(gm->CurrentWorldIndex() + i);
  }
  // RefreshWorld has to come before the target is computed, because it sets selectedPlanet.
  RefreshWorld();
  RefreshButtons();
  targetPos = {RowX(selectedPlanet), 0, 0};
  // Two glides at once would both move the row; the new one starts from wherever the old one left
  // it.
  StopRoutine(glide_);
  glide_ = StartRoutine(LerpPlanetsPosition(i), "LerpPlanetsPosition");
  PlayMenuSound("switchInteraction");
}

float ExploreGroup::GlideSpeed(float startSpeed, float distance, float startDistance) {
  // The speed goes from startSpeed to 5 with the share of the way covered: starting at 25 with 10
  // to go, at 5 left it is 25 - 20 * 0.5 = 15. A start distance of 0 counts as finished, which
  // also avoids dividing by zero.
  const float travelled = startDistance > 0 ? 1 - distance / startDistance : 1;
  return startSpeed + (5 - startSpeed) * engine::mathf::Clamp01(travelled);
}

engine::Routine ExploreGroup::LerpPlanetsPosition(int32_t direction) {
  const float startSpeed = GlideStartSpeed(direction);
  SetUniverseSpeed(startSpeed);
  float distance = std::fabs(rowX() - targetPos.x);
  const float startDistance = distance;
  while (distance > kGlideStop) {
    co_await engine::NextFrame();
    // Each frame covers a share of what remains, so the row slows as it nears: 0.02 s gives 0.2.
    // From 0.1 s up the share is held at 1, so a long frame lands on the target and not past it.
    // Unscaled time keeps the glide going at time scale 0.
    const float f = std::min(1.0f, std::max(0.0f, 10 * engine::Time::unscaledDeltaTime()));
    SetRowX(rowX() + (targetPos.x - rowX()) * f);
    distance = std::fabs(rowX() - targetPos.x);
    SetUniverseSpeed(GlideSpeed(startSpeed, distance, startDistance));
  }
  SetUniverseSpeed(Universe::kRestSpeed);
}

void ExploreGroup::PlayLevel(int32_t l) {
  GameManagerGod* gm = GameManagerGod::Instance;
  if (gm == nullptr) return;
  gm->lastScreen = static_cast<int32_t>(WindowType::Explore);
  gm->gameMode = GameModes::ExploreMode;
  // A Community level left here would make the next OnEnable treat this solo game as a return from
  // one.
  CommunityLevelToPlay().reset();
  gm->currentLevelInSequence() = l;
  if (InitialSceneManager::Instance != nullptr) InitialSceneManager::Instance->LoadInGameScene();
}

void ExploreGroup::PlayCommunityLevel(const LevelData& level, int32_t world) {
  GameManagerGod* gm = GameManagerGod::Instance;
  if (gm == nullptr) return;
  gm->lastScreen = static_cast<int32_t>(WindowType::Explore);
  gm->gameMode = GameModes::ExploreMode;
  // Read before the next line changes the index; OnEnable puts it back.
  CommunityReturnWorld() = gm->CurrentWorldIndex();
  gm->CurrentWorldIndex(world);  // clamped to the solo worlds
  // Play gets its own copy, since `level` may refer into CommunityList::levels, which the next
  // load replaces.
  CommunityLevelToPlay() = std::make_shared<const LevelData>(level);
  if (InitialSceneManager::Instance != nullptr) InitialSceneManager::Instance->LoadInGameScene();
}

void ExploreGroup::ToggleQuestPanel() {
  // Only the panel of the current planet is toggled; RefreshButtons has already hidden the other.
  engine::GameObject* content = ContentPanel();
  if (questPanel == nullptr || content == nullptr) return;
  const bool showQuests = !questPanel->activeSelf();
  questPanel->SetActive(showQuests);
  content->SetActive(!showQuests);
  // The quests' ribbon rises into the pill's place: the pill is about the world's levels.
  if (progressPill != nullptr) progressPill->SetActive(!showQuests);
  PlayMenuSound(showQuests ? "confirmInteraction" : "backInteraction");
}

}  // namespace golf
