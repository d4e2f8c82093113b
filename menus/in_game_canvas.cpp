/*
 * Turns play events into what the in-game display shows, and button presses into calls on the
 * scene manager. Events arrive through the subscription made in Awake and are spread by
 * OnPlayEvent; the methods then read current numbers from the scene and game managers instead of
 * keeping copies. An opening event must come before the display is useful, since ShowMode switches
 * on the groups for the mode and then reports the free course area. Widget pointers are filled in
 * by the canvas builder, and the methods check them for null, so a partly built canvas still
 * works. Timed notices share ShowFor, which shows a part and starts a named routine to hide it.
 */
#include "menus/in_game_canvas.hpp"

#include <algorithm>

#include "core/game_manager_god.hpp"
#include "engine/anim/animator.hpp"
#include "engine/anim/tween.hpp"
#include "engine/platform/localization.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "menus/in_game_canvas_parts.hpp"
#include "menus/menu_clips.hpp"
#include "menus/menu_texts.hpp"
#include "play/character.hpp"
#include "play/community_play.hpp"
#include "play/in_game_scene_manager.hpp"
#include "play/play_seams.hpp"

namespace golf {

namespace {
GameManagerGod* Manager() { return GameManagerGod::Instance; }
InGameSceneManager* Scene() { return InGameSceneManager::Instance; }

void SetShown(engine::GameObject* part, bool shown) {
  if (part != nullptr) part->SetActive(shown);
}

// False as well when there is no game manager, so callers fall back to the solo display.
bool CurrentWorldIsVersus() {
  GameManagerGod* gm = Manager();
  return gm != nullptr && gm->CurrentWorld().isVersus;
}

// Pops a part in: from a smaller scale to its own.
void PopIn(engine::GameObject* part) {
  if (part == nullptr) return;
  // The scale is set first, so a repeated call starts again from 0.6 instead of from wherever the
  // last tween stood. The end value is a fixed 1, so this suits only parts whose resting scale is
  // 1. The tween is linked to the part it scales.
  part->transform().SetLocalScale({0.6f, 0.6f});
  engine::Tween::Scale(part->transform(), {1, 1}, 0.35f)
      .SetEase(engine::Ease::OutBack)
      .SetUpdate(true)
      .SetLink(*part);
}
}  // namespace

void InstallInGameCanvas() {
  PlaySeams& seams = Seams();
  // A builder that is already set is kept, which also makes a second call harmless.
  if (!seams.buildInGameCanvas) seams.buildInGameCanvas = BuildInGameCanvas;
}

// Runs before the builder has filled in the widget pointers or just as well after, since it
// touches only the instance and the subscription.
void CanvasManager::Awake() {
  Instance = this;
  playNews_ = PlayEvents().Subscribe([this](const PlayEvent& event) { OnPlayEvent(event); });
}

void CanvasManager::OnDestroy() {
  // The subscription's callback holds `this`, so it must end before the component goes.
  playNews_.Reset();
  // Cleared only if it still points here; a newer canvas may have taken the place already.
  if (Instance == this) Instance = nullptr;
}

void CanvasManager::OnPlayEvent(const PlayEvent& event) {
  switch (event.kind) {
    case PlayEvent::Kind::Opening: ShowMode(event.mode); break;
    case PlayEvent::Kind::Banner:
      SetInitialLevelStatsAnimation(event.levelName, event.strokes, event.par);
      break;
    case PlayEvent::Kind::Stroke: LooseStroke(); break;
    case PlayEvent::Kind::LastStroke: ShowLastStroke(); break;
    case PlayEvent::Kind::EndOfStrokes: ShowEndStroke(); break;
    case PlayEvent::Kind::Paused: Pause(); break;
    case PlayEvent::Kind::Resumed: Unpause(); break;
    case PlayEvent::Kind::PowerupUsed:
      if (event.powerup == Powerup::Rewinder)
        RewinderFeedback();
      else
        TrajectoryFeedback();
      // The counts are redrawn after the feedback because using a power-up changes how many are
      // left.
      UpdateInGameCanvasCanvas();
      break;
    default: break;
  }
}

// ---------------------------------------------------------------- display updates

void CanvasManager::UpdateInGameCanvasCanvas() {
  // Without a scene the labels keep their old text, but the power-up counts below still refresh
  // because they come from the game manager.
  if (InGameSceneManager* scene = Scene()) {
    if (parLabel != nullptr) parLabel->SetText(std::to_string(scene->thisLevelData.par));
    if (strokesLabel != nullptr)
      strokesLabel->SetText(std::to_string(scene->strokes) + "/" +
                            std::to_string(scene->maxStrokes));
  }
  SetPowerupAmount();
}

void CanvasManager::SetPowerupAmount() {
  GameManagerGod* gm = Manager();
  if (gm == nullptr) return;
  // Shows either the number or the plus sign, not both: a count of 3 gives "3" without the plus, a
  // count of 0 hides the number and shows the plus.
  auto show = [](engine::ui::Text* label, engine::GameObject* plus, int32_t count) {
    if (label != nullptr) {
      label->SetText(std::to_string(count));
      label->gameObject().SetActive(count > 0);
    }
    SetShown(plus, count <= 0);
  };
  show(rewinderCount, rewinderPlus, gm->totalPowerupRewinder());
  show(trajectoryCount, trajectoryPlus, gm->totalPowerupTrajectory());
}

void CanvasManager::UpdateBattleCanvas() {
  if (InGameSceneManager* scene = Scene(); scene != nullptr && battleStrokesLabel != nullptr)
    battleStrokesLabel->SetText(std::to_string(scene->strokes));
}

void CanvasManager::LooseStroke() {
  GameManagerGod* gm = Manager();
  if (gm == nullptr) return;
  // Explore and editor play use the solo counter, but not in a versus world, whose solo group
  // TestLevelCanvas leaves hidden. Versus mode updates the battle counter without the pulse.
  if ((gm->gameMode == GameModes::ExploreMode || gm->gameMode == GameModes::EditorMode) &&
      !CurrentWorldIsVersus()) {
    UpdateInGameCanvasCanvas();
    if (strokeLossAnimator != nullptr) strokeLossAnimator->Play("LooseStroke");
  } else if (gm->gameMode == GameModes::VersusMode) {
    UpdateBattleCanvas();
  }
}

void CanvasManager::SetInitialLevelStatsAnimation(const std::string& levelName,
                                                  int32_t initialStrokes, int32_t par) {
  // The sequence counts from zero, so position 0 reads as level 1. Without a manager the number is
  // 1 too.
  const int32_t number = Manager() != nullptr ? Manager()->currentLevelInSequence() + 1 : 1;
  const bool community = Manager() != nullptr && CommunityLevelToPlay() != nullptr;
  if (bannerName != nullptr)
    bannerName->SetLocalized([number, community] {
      return community ? engine::Loc::Get("community_level")
                       : engine::Loc::Get("level") + " " + std::to_string(number);
    });
  if (bannerLevelName != nullptr) {
    // A shipped level's name is a term of every language; a player's own keeps its name.
    const InGameSceneManager* scene = Scene();
    if (scene != nullptr && scene->thisLevelData.name == levelName) {
      // Copied whole, since the scene and its level data may be gone when the text is next worked
      // out.
      const LevelData level = scene->thisLevelData;
      bannerLevelName->SetLocalized([level] { return LevelName(level); });
    } else {
      bannerLevelName->SetText(levelName);
    }
  }
  if (bannerStrokes != nullptr)
    bannerStrokes->SetLocalized(
        [initialStrokes] { return TermWith("banner_strokes", initialStrokes); });
  if (bannerPar != nullptr) bannerPar->SetLocalized([par] { return TermWith("banner_par", par); });
  // Shown first, then popped in. The hide timer starts here as well, and bannerShowing turns false
  // once it has run out.
  ShowFor(openingBanner, kBannerSeconds);
  PopIn(openingBanner);
  UpdateInGameCanvasCanvas();
}

bool CanvasManager::bannerShowing() const {
  return openingBanner != nullptr && openingBanner->activeSelf();
}

// ---------------------------------------------------------------- mode set-up

void CanvasManager::ShowMode(GameModes mode) {
  switch (mode) {
    case GameModes::ExploreMode:
      InGameCanvas();
      InstatiateChar();
      break;
    case GameModes::VersusMode:
      BattleCanvas();
      InstatiateVersusCharaters();
      break;
    case GameModes::EditorMode: TestLevelCanvas(); break;
  }
  // Must come after the groups are switched on, because TellCourseView skips parts that are not
  // active.
  TellCourseView();
}

// Works out the free strip between the bars above and the buttons below, in canvas units with y
// pointing up. It starts from the full screen height and narrows it by each visible part, then
// takes off kCourseGap. If the highest button ends at 250, the course starts at 250 + 24 = 274.
// With nothing at the bottom, as in battles, it starts at 24.
void CanvasManager::TellCourseView() {
  InGameSceneManager* scene = Scene();
  if (scene == nullptr) return;
  float top = InGameSceneManager::kScreenHeight;
  float bottom = 0;
  auto rectOf = [](engine::GameObject* part, engine::Rect& rect) {
    // The whole parent chain counts: a bar that is active itself but sits in a hidden group takes
    // no room.
    if (part == nullptr || !part->activeInHierarchy()) return false;
    auto* place = part->GetComponent<engine::ui::RectTransform>();
    if (place == nullptr) return false;
    rect = place->CanvasRect();
    return true;
  };
  engine::Rect rect;
  for (engine::GameObject* bar : {topBar, battleTopBar, testLevelGroup})
    if (rectOf(bar, rect)) top = std::min(top, rect.y);
  for (engine::GameObject* buttons : {powerupsGroup, characterAnchor})
    if (rectOf(buttons, rect)) bottom = std::max(bottom, rect.y + rect.height);
  top -= kCourseGap;
  bottom += kCourseGap;
  // The height is held at zero or more, so crowded bars cannot produce a negative rectangle.
  scene->courseView = {kCourseGap, bottom, InGameSceneManager::kScreenWidth - 2 * kCourseGap,
                       std::max(0.0f, top - bottom)};
}

void CanvasManager::InGameCanvas() { SetShown(inGameGroup, true); }

void CanvasManager::TestLevelCanvas() {
  SetShown(testLevelGroup, true);
  // The solo bar is wanted for its par and stroke numbers, while power-ups and pause are taken
  // away. In a versus world only the test label is shown.
  if (!CurrentWorldIsVersus()) {
    SetShown(inGameGroup, true);
    SetShown(powerupsGroup, false);
    SetShown(pauseButton, false);
  }
}

void CanvasManager::BattleCanvas() {
  SetShown(battleGroup, true);
  GameManagerGod* gm = Manager();
  if (player1Name != nullptr) {
    const std::string name = gm != nullptr ? gm->playerName() : std::string();
    // An empty name, or no manager at all, falls back to the translated word for "you".
    if (name.empty())
      player1Name->SetTerm("you");
    else
      player1Name->SetText(name);
  }
  if (player2Name != nullptr) {
    if (opponentName)
      player2Name->SetText(opponentName());
    else
      player2Name->SetTerm("opponent");
  }
  UpdateBattleCanvas();
}

void CanvasManager::PlaceCharacter(engine::GameObject& anchor, const CharacterData& character,
                                   const std::string& clubSprite) {
  // A plugged-in builder replaces the whole default figure, including its animator and Character
  // component.
  if (createCharacter) {
    createCharacter(anchor, character, clubSprite);
    return;
  }
  using engine::ui::Anchor;
  using engine::ui::Place;
  // The golfer: the character's portrait with its club beside it, swinging (Character).
  auto& figure = canvas_parts::Element(anchor, "Character", Place::Fill());
  const engine::Rect area = figure.GetComponent<engine::ui::RectTransform>()->LocalRect();
  // All sizes follow the anchor's shorter side, so the figure fits any anchor. For the solo anchor
  // of 190 by 190 the portrait is 163.4 square, the club 57 by 114, and the grip lies at (159.6,
  // 117.8).
  const float side = std::min(area.width, area.height);
  const engine::Vector2 clubSize{side * 0.3f, side * 0.6f};
  auto& body = canvas_parts::Element(
      figure, "Body", Place::At(Anchor::BottomLeft, {}, {side * 0.86f, side * 0.86f}));
  auto& image = body.AddComponent<engine::ui::Image>();
  image.sprite = character.characterThumbnail;
  image.preserveAspect = true;
  image.raycastTarget = false;
  // The club in front of the portrait, held at its right.
  auto& club = canvas_parts::Element(figure, "Club", Place::At(Anchor::BottomLeft, {}, clubSize));
  auto& clubImage = club.AddComponent<engine::ui::Image>();
  clubImage.raycastTarget = false;
  auto& swing = club.AddComponent<ClubSwing>();
  swing.grip = {side * 0.84f, side * 0.62f};
  swing.size = clubSize;
  swing.Turn(0);
  auto& animator = figure.AddComponent<engine::Animator>();
  animator.controller = CharacterClips();
  auto& golfer = figure.AddComponent<Character>();
  golfer.clubImage = &clubImage;
  if (!clubSprite.empty()) golfer.SetPlaying(engine::Sprite(clubSprite));
}

void CanvasManager::InstatiateChar() {
  GameManagerGod* gm = Manager();
  if (gm == nullptr || characterAnchor == nullptr) return;
  for (const CharacterData& character : gm->charactersData) {
    // Matched by id. If no character has the selected id, the anchor simply stays empty.
    if (character.id != gm->selectedCharacter()) continue;
    PlaceCharacter(*characterAnchor, character, gm->CurrentClub().clubSprite);
    return;
  }
}

void CanvasManager::InstatiateVersusCharaters() {
  GameManagerGod* gm = Manager();
  if (gm == nullptr) return;
  if (player1Anchor != nullptr) {
    for (const CharacterData& character : gm->charactersData) {
      if (character.id != gm->selectedCharacter()) continue;
      PlaceCharacter(*player1Anchor, character, gm->CurrentClub().clubSprite);
      // Leaves only the loop, unlike the solo version's return, because the opponent still has to
      // be placed.
      break;
    }
  }
  if (player2Anchor == nullptr || gm->charactersData.empty()) return;
  const int32_t index = opponentCharType ? opponentCharType() : 0;
  // The opponent is given as a position in the list, not as an id, so it must be checked against
  // the size: with five characters, 0 to 4 pass and 5 places nobody.
  if (index < 0 || index >= static_cast<int32_t>(gm->charactersData.size())) return;
  const int32_t clubId = opponentClubId ? opponentClubId() : 0;
  std::string clubSprite;
  // An unknown club id leaves the sprite name empty, and PlaceCharacter then skips SetPlaying.
  for (const Club& club : gm->clubs)
    if (club.id == clubId) clubSprite = club.clubSprite;
  PlaceCharacter(*player2Anchor, gm->charactersData[static_cast<size_t>(index)], clubSprite);
}

// ---------------------------------------------------------------- notices

engine::Routine CanvasManager::HideLater(engine::GameObject* part, double seconds, bool realTime) {
  // Real time goes on while game time is stopped; the default in ShowFor is game time, so a notice
  // waits out a frozen game.
  if (realTime)
    co_await engine::RealSeconds(seconds);
  else
    co_await engine::Seconds(seconds);
  SetShown(part, false);
}

void CanvasManager::ShowFor(engine::GameObject* part, double seconds, bool realTime) {
  if (part == nullptr) return;
  part->SetActive(true);
  // The name comes from the part, so each notice has its own timer. Stopping the old routine first
  // restarts the wait: a 1.6 second notice shown again after 1 second goes at 2.6, not at 1.6.
  const std::string name = "Hide" + part->name;
  StopRoutine(name);
  StartRoutine(HideLater(part, seconds, realTime), name);
}

void CanvasManager::Pause() {
  if (pauseScreen == nullptr) return;
  pauseScreen->SetActive(true);
  // Found by name, so it must match the child made in BuildPauseScreen. Only the panel pops;
  // scaling the whole screen would pull the dimming away from the edges.
  if (engine::Transform* panel = pauseScreen->transform().Find("Panel"))
    PopIn(&panel->gameObject());
}

void CanvasManager::Unpause() { SetShown(pauseScreen, false); }

void CanvasManager::RewinderFeedback() { ShowPowerupFeedback(Powerup::Rewinder); }

void CanvasManager::TrajectoryFeedback() { ShowPowerupFeedback(Powerup::Trajectory); }

void CanvasManager::ShowPowerupFeedback(Powerup powerup) {
  const bool rewinder = powerup == Powerup::Rewinder;
  if (feedbackLabel != nullptr) feedbackLabel->SetTerm(rewinder ? "rewinder" : "trajectory");
  if (feedbackIcon != nullptr)
    feedbackIcon->SetSprite(rewinder ? "art/ui/icons/powerup_rewinder.png"
                                     : "art/ui/icons/powerup_trajectory.png");
  // The part is made active before its animator is told to play.
  ShowFor(powerupFeedback, kNoticeSeconds);
  if (feedbackAnimator != nullptr)
    feedbackAnimator->Play(rewinder ? "UseRewinder" : "UseTrajectory");
}

void CanvasManager::ShowLastStroke() {
  ShowFor(lastStroke, kNoticeSeconds);
  PopIn(lastStroke);
}

void CanvasManager::ShowEndStroke() {
  // No timer here, unlike the last-stroke notice: it stays until something hides it.
  SetShown(endStroke, true);
  PopIn(endStroke);
}

// ---------------------------------------------------------------- buttons

void CanvasManager::UseRewinderPowerup() {
  GameManagerGod* gm = Manager();
  if (gm == nullptr) return;
  // With at least one in stock the scene is asked to use it; with none the buy window opens, if
  // one is plugged in. The count is not changed here, and the label follows on the PowerupUsed
  // event.
  if (gm->totalPowerupRewinder() >= 1) {
    if (InGameSceneManager* scene = Scene()) scene->UsePowerUpRewinder();
  } else if (openBuyPowerup) {
    openBuyPowerup(Powerup::Rewinder);
  }
}

void CanvasManager::UseTrajectoryPowerup() {
  GameManagerGod* gm = Manager();
  if (gm == nullptr) return;
  if (gm->totalPowerupTrajectory() >= 1) {
    if (InGameSceneManager* scene = Scene()) scene->UsePowerUpTrajectory();
  } else if (openBuyPowerup) {
    openBuyPowerup(Powerup::Trajectory);
  }
}

void CanvasManager::PauseButton() {
  if (InGameSceneManager* scene = Scene()) scene->PauseGame();
}

void CanvasManager::Retry() {
  if (InGameSceneManager* scene = Scene()) scene->RestartScene();
}

void CanvasManager::Home() {
  if (InGameSceneManager* scene = Scene()) scene->Home();
}

void CanvasManager::Resume() {
  if (InGameSceneManager* scene = Scene()) scene->NextScene();
}

}  // namespace golf
