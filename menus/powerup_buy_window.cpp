/*
 * Sells a pack of power-ups for coins in a popup that freezes the level. SetBuyPowerupScreen
 * records the chosen power-up in currentBuyPowerup, fills in the texts and sets the time scale to
 * 0; BuyPowerup later reads that same field to charge the player through TryBuy. BuyPowerup and
 * CloseBuyPowerupScreen both hide the window and set the time scale to 1, so another way out has
 * to do the same or the level stays frozen. MakePowerupBuyWindow builds the objects and wires the
 * two buttons to these methods.
 */
#include "menus/powerup_buy_window.hpp"

#include "core/game_manager_god.hpp"
#include "engine/core/time.hpp"
#include "engine/ui/ui_factory.hpp"
#include "engine/ui/ui_tween.hpp"
#include "menus/menu_audio.hpp"
#include "menus/menu_seams.hpp"
#include "menus/menu_texts.hpp"
#include "menus/menu_widgets.hpp"

namespace golf {

namespace ui = engine::ui;

void PowerupBuyWindow::Awake() { Instance = this; }

// Clears Instance only while it still points here, so a window that has since taken it over keeps
// it.
void PowerupBuyWindow::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

bool PowerupBuyWindow::isOpen() const { return window != nullptr && window->activeSelf(); }

const char* PowerupBuyWindow::DescriptionTerm(Powerup type) {
  return type == Powerup::Rewinder ? "poweruprewinder" : "poweruptrajectory";
}

// The checks come before the first write, so a refusal leaves coins and power-ups as they were.
// With 230 coins and a cost of 200 the player ends with 30 coins and five more power-ups; exactly
// 200 coins is also enough. A negative cost is refused because subtracting it would add coins.
bool PowerupBuyWindow::TryBuy(GameManagerGod& gm, Powerup type, int32_t cost) {
  if (cost < 0 || gm.totalCoins() < cost) return false;
  gm.totalCoins() -= cost;
  // Bound by reference, so the addition below lands in the game manager's own count.
  int32_t& owned =
      type == Powerup::Rewinder ? gm.totalPowerupRewinder() : gm.totalPowerupTrajectory();
  owned += kAmountPerPurchase;
  return true;
}

void PowerupBuyWindow::SetBuyPowerupScreen(Powerup type) {
  currentBuyPowerup = type;
  // Indexes both powerupIcons and powerupCost, so the two arrays must keep the order of Powerup
  // and grow with it.
  const size_t i = static_cast<size_t>(type);
  if (icon != nullptr) icon->SetSprite(powerupIcons[i]);
  if (price != nullptr) price->SetText(std::to_string(powerupCost[i]));
  if (GameManagerGod* gm = GameManagerGod::Instance) {
    if (coins != nullptr) coins->SetText(std::to_string(gm->totalCoins()));
    if (diamonds != nullptr) diamonds->SetText(std::to_string(gm->totalDiamonds()));
  }
  if (description != nullptr) description->SetTerm(DescriptionTerm(type));
  if (window != nullptr) ui::PopIn(*window, 0.25f, 0.9f);
  PlayMenuSound("confirmInteraction");
  engine::Time::SetTimeScale(0);
}

// Closes the window and restarts time whether or not the purchase went through; a refused purchase
// skips only the analytics call.
void PowerupBuyWindow::BuyPowerup() {
  const int32_t cost = powerupCost[static_cast<size_t>(currentBuyPowerup)];
  GameManagerGod* gm = GameManagerGod::Instance;
  if (gm != nullptr && TryBuy(*gm, currentBuyPowerup, cost) && MenuHooks().analyticsBuyPowerUp)
    MenuHooks().analyticsBuyPowerUp(PowerupName(currentBuyPowerup), kAmountPerPurchase, cost,
                                    gm->currentLevelInSequence());
  // Nothing is saved here: the next save carries the purchase.
  PlayMenuSound("confirmInteraction");
  if (window != nullptr) window->SetActive(false);
  engine::Time::SetTimeScale(1);
  if (CanvasManager::Instance != nullptr) CanvasManager::Instance->SetPowerupAmount();
}

void PowerupBuyWindow::CloseBuyPowerupScreen() {
  if (window != nullptr) window->SetActive(false);
  PlayMenuSound("backInteraction");
  engine::Time::SetTimeScale(1);
}

PowerupBuyWindow& MakePowerupBuyWindow() {
  PowerupBuyWindow* made = nullptr;
  BuildAsOne([&made] {
    engine::GameObject& root = ui::MakeCanvas("PowerupBuyCanvas", ui::Layer::kPopup);
    // The component sits on the canvas root, not on the window it hides, so hiding the window
    // leaves the component's own object active.
    auto& buy = root.AddComponent<PowerupBuyWindow>();
    made = &buy;
    engine::GameObject& window = ui::MakeObject(root, "BuyWindow", ui::Place::Fill());
    buy.window = &window;
    ui::MakeImage(window, "Dim", ui::Place::Fill(), {}, ui::Theme::kDim);

    ui::Image& panel = ui::MakePanel(window, "Panel", ui::Place::Center({860, 1000}, {0, 40}));
    MakeRibbonTitle(panel, "Ribbon", ui::Place::At(ui::Anchor::Top, {0, 60}, {640, 130}),
                    ui::Term("buypowerup"));
    ui::Image& glow =
        ui::MakeImage(panel, "Glow", ui::Place::At(ui::Anchor::Top, {0, -120}, {380, 380}),
                      ui::Theme::kGlow, {1, 0.9f, 1, 0.7f});
    glow.raycastTarget = false;
    buy.icon = &ui::MakeImage(panel, "Icon", ui::Place::At(ui::Anchor::Top, {0, -170}, {260, 260}));
    buy.icon->preserveAspect = true;
    buy.icon->raycastTarget = false;

    ui::TextStyle body = ui::TextStyle::Body();
    body.size = 42;
    buy.description =
        &ui::MakeText(panel, "Description", ui::Place::At(ui::Anchor::Top, {0, -450}, {720, 200}),
                      ui::Label{}, body);
    // The pack's size sits on the icon's lower right, clear of the counters below.
    ui::TextStyle amount = ui::TextStyle::Heading();
    amount.size = 64;
    amount.outline = 5;
    ui::Text& pack = ui::MakeText(
        panel, "Amount", ui::Place::At(ui::Anchor::Top, {150, -350}, {160, 80}), "", amount);
    pack.SetLocalized(
        [] { return TermWith("powerup_amount", PowerupBuyWindow::kAmountPerPurchase); });

    CounterPill wallet =
        MakeCounterPill(panel, "Coins", ui::Place::At(ui::Anchor::Bottom, {-150, 250}, {260, 84}),
                        "art/ui/icons/coin.png");
    buy.coins = wallet.value;
    CounterPill gems =
        MakeCounterPill(panel, "Diamonds", ui::Place::At(ui::Anchor::Bottom, {160, 250}, {260, 84}),
                        "art/ui/icons/diamond.png");
    buy.diamonds = gems.value;

    ui::Button& pay = ui::MakeIconLabelButton(
        panel, "BuyButton", ui::Place::At(ui::Anchor::Bottom, {0, 60}, {440, 150}),
        "art/ui/icons/coin.png", "0", ui::ButtonStyle::Green);
    // The "0" is replaced with the real price each time SetBuyPowerupScreen runs.
    buy.price = pay.label.get();
    // The listener holds a reference to the component, which lives on the root of the canvas that
    // holds the button.
    pay.onClick.AddListener([&buy] { buy.BuyPowerup(); });
    ui::Button& close = ui::MakeIconButton(
        panel, "CloseButton", ui::Place::At(ui::Anchor::TopRight, {30, 30}, {120, 120}),
        "art/ui/icons/close.png", ui::ButtonStyle::Purple);
    close.onClick.AddListener([&buy] { buy.CloseBuyPowerupScreen(); });
    window.SetActive(false);
  });
  return *made;
}

}  // namespace golf
