#pragma once

#include <string_view>

#include "engine/core/object.hpp"
#include "engine/core/system.hpp"
#include "menus/in_game_canvas.hpp"

namespace golf {

// The parts of the in-game canvas that sit around the play engineer's canvas: the sound
// switch, the power-up buy window, the finish screens and the desktop keys.
class InGameCanvasExtra : public engine::Component {
 public:
  static constexpr std::string_view kSoundKey = "Sound";

  engine::GameObject* soundOffMarker = nullptr;  // shown while the sound is on
  engine::GameObject* soundOnMarker = nullptr;   // shown while muted

  void Start() override;
  // Keyboard comforts on the desktop: Esc pauses and resumes, R restarts.
  void Update() override;

  void MuteAudio(bool isMute);
  void ShowSoundMarkers(bool isMute);
  // The stored mute flag; false when absent or unreadable.
  static bool StoredMute();
};

// Hides the in-game group and opens the finish-level screen, building it on first use.
void OpenFinishLevelCanvas();
void HideFinishLevelCanvas();
// Hides the battle group and hands over to the versus result.
void ShowFinishVersusCanvas();

// Adds the buy window, the sound switch, the finish screen and the reward flight to a live
// canvas, once.
void ExtendInGameCanvas(CanvasManager& canvas);

// Extends every in-game canvas as soon as it exists (the in-game scene builds its canvas on
// its own; this watches for it once per frame).
class InGameCanvasWatcher : public engine::System {
 public:
  InGameCanvasWatcher() { updateOrder = -200; }
  void EarlyUpdate() override;

 private:
  engine::Weak<CanvasManager> extended_;
};

}  // namespace golf
