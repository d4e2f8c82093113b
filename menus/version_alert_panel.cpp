/*
 * Keeps an alert window in step with the alert held by FirestoreManager. EnsureVersionAlertPanel
 * finds or builds the widgets, and Refresh then polls the alert and copies it into them when its
 * revision changes. The buttons alter no widget themselves; they call FirestoreManager, and
 * visibility is set from the alert in Refresh.
 */
#include "menus/version_alert_panel.hpp"

#include "engine/core/app.hpp"
#include "engine/ui/ui_factory.hpp"
#include "menus/menu_audio.hpp"
#include "menus/menu_widgets.hpp"
#include "online/firestore_manager.hpp"

namespace golf {

namespace ui = engine::ui;

void VersionAlertPanel::Refresh() {
  const FirestoreManager* db = FirestoreManager::Instance;
  // Leaves applied_ false, so the first call that finds both does the drawing.
  if (db == nullptr || panel == nullptr) return;
  const VersionAlert& alert = db->alert();
  // The flag is needed because shownRevision_ starts at 0: an alert whose revision is 0 would
  // otherwise look already shown.
  if (applied_ && alert.revision == shownRevision_) return;
  applied_ = true;
  shownRevision_ = alert.revision;
  if (description != nullptr) description->SetText(alert.text);
  if (closeButton != nullptr) closeButton->SetActive(alert.closeButton);
  if (updateButton != nullptr) updateButton->SetActive(alert.updateButton);
  panel->SetActive(alert.panelShown);
}

VersionAlertPanel& EnsureVersionAlertPanel() {
  // Searching the scene makes repeated calls return the same panel, while one already marked
  // destroyed is passed over and replaced.
  for (engine::GameObject* object : engine::App::Get().persistentScene().Objects())
    if (auto* panel = object->GetComponent<VersionAlertPanel>(); panel && !object->destroyed())
      return *panel;
  // Above the tutorial's hints: nothing may be played around a blocking alert.
  engine::GameObject& root = ui::MakeCanvas("VersionAlertCanvas", ui::Layer::kTutorial + 10);
  engine::DontDestroyOnLoad(root);
  auto& alert = root.AddComponent<VersionAlertPanel>();
  engine::GameObject& window = ui::MakeObject(root, "AlertWindow", ui::Place::Fill());
  alert.panel = &window;
  // The dim swallows presses: a blocked build cannot be played around the alert.
  ui::MakeImage(window, "Dim", ui::Place::Fill(), {}, ui::Theme::kDim);

  ui::Image& box = ui::MakePanel(window, "Panel", ui::Place::Center({880, 720}, {0, 40}));
  MakeRibbonTitle(box, "Ribbon", ui::Place::At(ui::Anchor::Top, {0, 60}, {660, 130}),
                  ui::Term("version_alert_title"));
  ui::TextStyle body = ui::TextStyle::Body();
  body.size = 44;
  alert.description = &ui::MakeText(
      box, "Description", ui::Place::At(ui::Anchor::Top, {0, -160}, {760, 320}), ui::Label{}, body);

  ui::Button& update =
      ui::MakeButton(box, "UpdateButton", ui::Place::At(ui::Anchor::Bottom, {0, 70}, {460, 150}),
                     ui::Term("version_alert_update"), ui::ButtonStyle::Green);
  update.onClick.AddListener([] {
    PlayMenuSound("confirmInteraction");
    if (FirestoreManager* db = FirestoreManager::Instance) db->OpenUpdateUrl();
  });
  alert.updateButton = &update.gameObject();
  ui::Button& close = ui::MakeIconButton(box, "CloseButton",
                                         ui::Place::At(ui::Anchor::TopRight, {30, 30}, {120, 120}),
                                         "art/ui/icons/close.png", ui::ButtonStyle::Purple);
  close.onClick.AddListener([] {
    PlayMenuSound("backInteraction");
    if (FirestoreManager* db = FirestoreManager::Instance) db->CloseAlertPanel();
  });
  alert.closeButton = &close.gameObject();
  // Hides the window and not the root. The component sits on the root, so its Update keeps running
  // and can bring the window back.
  window.SetActive(false);
  return alert;
}

}  // namespace golf
