/*
 * Builds the rating question on a canvas that survives scene loads and wires its three buttons.
 * Get creates it on first use with the panel hidden; TryOpenPopup asks InAppReviewManager for
 * permission, counts the prompt and shows the panel. While the store's flow runs, rating_ makes
 * further presses of rate and later do nothing. Closing only hides the panel, so the same object
 * serves the next prompt.
 */
#include "services/review/rate_popup.hpp"

#include "engine/core/app.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/ui_factory.hpp"
#include "services/review/in_app_review_manager.hpp"

namespace golf {

namespace ui = engine::ui;

namespace {

// Above the game's screens and popups, below the house ads.
constexpr int kRatePopupLayer = ui::Layer::kOverlay + 400;

// Sets popup.panel to the full-screen window that opening and closing switch. The root above it
// stays active; it carries the popup component that runs the routine and that the button listeners
// refer to.
void BuildPanel(RatePopup& popup, engine::GameObject& root) {
  engine::GameObject& window = ui::MakeObject(root, "RateWindow", ui::Place::Fill());
  popup.panel = &window;
  ui::MakeImage(window, "Dim", ui::Place::Fill(), {}, ui::Theme::kDim);
  ui::Image& panel = ui::MakePanel(window, "Panel", ui::Place::Center({900, 1080}, {0, 40}));

  ui::Image& art =
      ui::MakeImage(panel, "Stars", ui::Place::At(ui::Anchor::Top, {0, -30}, {700, 330}),
                    "art/review/rate_stars.png");
  art.preserveAspect = true;
  // The picture is decoration and must not catch presses.
  art.raycastTarget = false;

  ui::TextStyle title = ui::TextStyle::Title();
  title.size = 64;
  ui::MakeText(panel, "Title", ui::Place::At(ui::Anchor::Top, {0, -380}, {780, 100}),
               ui::Term("rate_title"), title);
  ui::TextStyle body = ui::TextStyle::Body();
  body.size = 40;
  body.color = ui::Theme::kTextSoft;
  ui::MakeText(panel, "Text", ui::Place::At(ui::Anchor::Top, {0, -490}, {760, 160}),
               ui::Term("rate_text"), body);

  ui::Button& rate = ui::MakeIconLabelButton(
      panel, RatePopup::kRateButton, ui::Place::At(ui::Anchor::Bottom, {0, 200}, {560, 150}),
      "art/ui/icons/star.png", ui::Term("rate_now"), ui::ButtonStyle::Green);
  rate.onClick.AddListener([&popup] { popup.Rate(); });
  ui::Button& later = ui::MakeButton(panel, RatePopup::kLaterButton,
                                     ui::Place::At(ui::Anchor::Bottom, {0, 50}, {440, 130}),
                                     ui::Term("rate_later"), ui::ButtonStyle::Purple);
  later.onClick.AddListener([&popup] { popup.RateLater(); });
  ui::Button& close = ui::MakeIconButton(panel, RatePopup::kCloseButton,
                                         ui::Place::At(ui::Anchor::TopRight, {30, 30}, {120, 120}),
                                         "art/ui/icons/close.png", ui::ButtonStyle::Purple);
  close.onClick.AddListener([&popup] { popup.Close(); });
  // Hidden once built, so isOpen is false until TryOpenPopup shows it.
  window.SetActive(false);
}

}  // namespace

void RatePopup::Awake() {
  // The first popup wins: a second one destroys its own object and leaves Instance alone.
  if (Instance != nullptr && Instance != this) {
    engine::Destroy(gameObject());
    return;
  }
  Instance = this;
}

void RatePopup::OnDestroy() {
  // A destroyed duplicate must not clear the pointer to the popup that stays.
  if (Instance == this) Instance = nullptr;
}

RatePopup& RatePopup::Get() {
  if (Instance != nullptr) return *Instance;
  engine::App& app = engine::App::Get();
  app.BeginBuild();
  engine::GameObject& root = ui::MakeCanvas("RatePopupCanvas", kRatePopupLayer);
  engine::DontDestroyOnLoad(root);
  auto& popup = root.AddComponent<RatePopup>();
  BuildPanel(popup, root);
  app.EndBuild();
  return popup;
}

bool RatePopup::isOpen() const { return panel != nullptr && panel->activeSelf(); }

bool RatePopup::TryOpenPopup() {
  // An open panel is tested first, so a repeated call neither refreshes the limits nor counts
  // another prompt.
  if (isOpen() || !InAppReviewManager::ShouldShowInAppReview()) return false;
  InAppReviewManager::IncreaseShowCountAndSave();
  if (panel != nullptr) panel->SetActive(true);
  return true;
}

void RatePopup::Rate() {
  if (rating_) return;  // a second press while the store's flow runs
  // Set before the routine starts, because RateRoutine clears it: a flow that ended at once would
  // otherwise leave it set and block later presses.
  rating_ = true;
  StartRoutine(RateRoutine(), "Rate");
}

engine::Routine RatePopup::RateRoutine() {
  co_await InAppReviewManager::ShowNativeReviewRoutine();
  // Reached after a failed flow too, since ShowNativeReviewRoutine logs its errors and returns
  // normally.
  rating_ = false;
  Close();
}

void RatePopup::RateLater() {
  // Keeps one prompt from being reported as both accepted and refused.
  if (rating_) return;
  InAppReviewManager::OnPlayerRefusedReview();
  Close();
}

// Reports no refusal, yet a prompt closed this way still counts towards the limit.
void RatePopup::Close() {
  if (panel != nullptr) panel->SetActive(false);
}

}  // namespace golf
