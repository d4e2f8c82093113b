#pragma once

#include "engine/core/instance.hpp"
#include "engine/core/object.hpp"

namespace golf {

// The game's own question before the store's review: rate now, later, or close. Built once, in
// the scene kept across loads, and drawn above the game's screens.
class RatePopup : public engine::Component, public engine::SingleInstance<RatePopup> {
 public:
  static constexpr const char* kRateButton = "RateButton";
  static constexpr const char* kLaterButton = "RateLaterButton";
  static constexpr const char* kCloseButton = "RateCloseButton";

  RatePopup() { wantsUpdate = false; }
  void Awake() override;
  void OnDestroy() override;

  // The running game's popup, built on first use.
  static RatePopup& Get();

  // Opens the panel when the review rules allow it (and counts the prompt); false otherwise.
  bool TryOpenPopup();
  // The rate button: the store's review flow, then the panel closes.
  void Rate();
  // The later button: the refusal is reported, then the panel closes.
  void RateLater();
  void Close();

  bool isOpen() const;
  engine::GameObject* panel = nullptr;

 private:
  engine::Routine RateRoutine();
  bool rating_ = false;
};

}  // namespace golf
