/*
 * Fills the menu and play hooks with the versus mode's functions: the lobby window, the opponent
 * shown on the in-game canvas, the finish countdown and the result screen. Installing only stores
 * the hooks. Each one looks up the game manager, scene or popup it needs when it is called, and
 * copes with a missing one.
 */
#include "versus/battle_install.hpp"

#include "core/game_manager_god.hpp"
#include "core/match_tracking_data.hpp"
#include "core/oponent_data.hpp"
#include "engine/ui/text.hpp"
#include "menus/in_game_canvas.hpp"
#include "menus/menu_seams.hpp"
#include "play/in_game_scene_manager.hpp"
#include "play/play_seams.hpp"
#include "versus/battle_screen.hpp"
#include "versus/finish_versus_mode.hpp"
#include "versus/time_counter_popup.hpp"

namespace golf {

namespace {

const OponentData* Oponent() {
  const GameManagerGod* gm = GameManagerGod::Instance;
  return gm != nullptr ? gm->currentOponentData.get() : nullptr;
}

// The in-game canvas shows the opponent the lobby found.
void ConnectOpponent(CanvasManager& canvas) {
  // These are callbacks rather than values, so the canvas reads the current opponent whenever it
  // asks; with none set it gets an empty name and 0.
  canvas.opponentName = [] {
    const OponentData* oponent = Oponent();
    return oponent != nullptr ? oponent->name : std::string();
  };
  canvas.opponentCharType = [] {
    const OponentData* oponent = Oponent();
    return oponent != nullptr ? oponent->charType : 0;
  };
  canvas.opponentClubId = [] {
    const GameManagerGod* gm = GameManagerGod::Instance;
    return gm != nullptr && gm->botMatchTrackingData ? gm->botMatchTrackingData->clubId : 0;
  };
}

}  // namespace

void InstallBattle(engine::App& /*app*/) {
  MenuHooks().windowBuilders[static_cast<size_t>(WindowType::Versus)] = BuildBattleWindow;
  PlaySeams& seams = Seams();
  seams.showFinishVersusScreen = ShowFinishVersusMode;
  // The earlier builder is copied into the lambda before the assignment replaces it, and it runs
  // first so that its canvas can be found afterwards.
  seams.buildInGameCanvas = [build = seams.buildInGameCanvas](engine::Scene& scene) {
    if (build) build(scene);
    // Its Instance is set only once the scene runs.
    if (engine::GameObject* root = engine::Find("InGameCanvas"))
      if (auto* canvas = root->GetComponent<CanvasManager>()) ConnectOpponent(*canvas);
  };
  seams.finishCountdown.start = [](int seconds, std::function<void()> onEnd) {
    TimeCounterPopup& popup = EnsureTimeCounterPopup();
    // The player who holed first watches the other side's time run out.
    const InGameSceneManager* scene = InGameSceneManager::Instance;
    const bool playerFirst = scene != nullptr && scene->localHasCompleted;
    // A start during a running count leaves the caption as it was.
    if (popup.captionText != nullptr && !popup.IsCounting())
      popup.captionText->SetTerm(playerFirst ? "battle_opponent_hurry" : "battle_hurry");
    popup.StartCount(seconds, seconds, 0, true, std::move(onEnd));
  };
  seams.finishCountdown.cancel = [] {
    if (TimeCounterPopup* popup = TimeCounterPopup::Instance) popup->Cancel();
  };
  // Reads Instance instead of calling EnsureTimeCounterPopup, so asking before there is a popup
  // simply answers false.
  seams.finishCountdown.counting = [] {
    return TimeCounterPopup::Instance != nullptr && TimeCounterPopup::Instance->IsCounting();
  };
}

}  // namespace golf
