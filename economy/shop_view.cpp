// Layout of the shop window.
#include <algorithm>
#include "core/game_manager_god.hpp"
#include "economy/changeable_button.hpp"
#include "economy/economy_system.hpp"
#include "economy/economy_widgets.hpp"
#include "economy/shop_canvas.hpp"
#include "economy/timed_buttons.hpp"

#include "engine/ui/scroll_list.hpp"
#include "engine/ui/ui_factory.hpp"
#include "menus/menu_views.hpp"
#include "menus/menu_widgets.hpp"

namespace golf {

namespace ui = engine::ui;
using engine::Color;

namespace {

// The last row sets this height: its cards start at 1720 and are 330 high, so they end at 2050 and
// 10 units stay free below them. A taller or added row needs a larger value.
constexpr float kContentHeight = 2060;
constexpr float kCardGap = 20;

// A card that is a button: its parts go in the button's content, so they sink with a press.
engine::GameObject& MakeCard(ui::Parent parent, std::string name, const ui::Place& place,
                             ui::ButtonStyle style, ui::Button*& button) {
  // Two objects come out of this: `button` is the outer one, for components and click listeners,
  // while the returned one is the parent for everything drawn on the card.
  button = &ui::MakeButton(parent, std::move(name), place, "", style);
  if (button->label) button->label->gameObject().SetActive(false);
  return button->content ? button->content->gameObject() : button->gameObject();
}

ui::Text& MakeCardTitle(ui::Parent parent, const ui::Label& text, float width, float size = 34) {
  ui::TextStyle style = ui::TextStyle::ButtonLabel();
  style.size = size;
  style.minSize = 20;
  style.wrap = true;
  return ui::MakeText(parent, "Title", ui::Place::At(ui::Anchor::Top, {0, -14}, {width - 30, 84}),
                      text, style);
}

// The glow is 60 larger than the picture and starts 30 higher, so it shows 30 on every side: a 150
// picture at -76 covers 76 to 226 down the card, its glow 46 to 256.
ui::Image& MakeCardPicture(ui::Parent parent, const std::string& sprite, float y, float size) {
  ui::Image& glow = ui::MakeImage(
      parent, "Glow", ui::Place::At(ui::Anchor::Top, {0, y + 30}, {size + 60, size + 60}),
      ui::Theme::kGlow, {1, 1, 1, 0.35f});
  // Neither image takes presses, so a tap on the picture still reaches the card's button.
  glow.raycastTarget = false;
  ui::Image& picture = ui::MakeImage(parent, "Picture",
                                     ui::Place::At(ui::Anchor::Top, {0, y}, {size, size}), sprite);
  picture.preserveAspect = true;
  picture.raycastTarget = false;
  return picture;
}

ui::Text& MakeSectionTitle(ui::Parent parent, const char* term, float y) {
  ui::TextStyle style = ui::TextStyle::Heading();
  style.size = 50;
  style.align = ui::TextAlign::MiddleLeft;
  style.color = ui::Theme::kGold;
  return ui::MakeText(parent, term, ui::Place::At(ui::Anchor::TopLeft, {50, y}, {700, 70}),
                      ui::Term(term), style);
}

// Starts hidden and empty. An offer card leaves it so, while the gift card switches it on at once
// for its countdown.
ui::Text& MakeUnavailable(ui::Parent parent, float width) {
  ui::TextStyle style = ui::TextStyle::Body();
  style.font = "bodyBold";
  style.size = 30;
  style.color = ui::Theme::kTextSoft;
  style.bestFit = true;
  ui::Text& text =
      ui::MakeText(parent, "Unavailable",
                   ui::Place::At(ui::Anchor::Bottom, {0, 34}, {width - 30, 64}), "", style);
  text.gameObject().SetActive(false);
  return text;
}

// Builds the card around a ChangeableButton that sits on the button's own object and keeps
// pointers to the widgets made here. `dataList` must hold at least one entry, because its front
// becomes the current offer.
ChangeableButton& MakeOfferCard(ui::Parent parent, const OfferButtonContent& content,
                                const ui::Place& place) {
  ui::Button* button = nullptr;
  engine::GameObject& card =
      MakeCard(parent, content.changeableButtonKey, place, ui::ButtonStyle::Purple, button);
  auto& offer = button->gameObject().AddComponent<ChangeableButton>();
  offer.changeableButtonKey = content.changeableButtonKey;
  offer.dataList = content.dataList;
  offer.permanentData = content.permanentData;
  offer.currentData = content.dataList.front();
  offer.button = button;
  const float w = place.size.x;
  offer.descriptionText = &MakeCardTitle(card, ui::Term(offer.currentData.descrition), w);
  // The 270 is the height needed by all but the picture, so the amount below it clears the price
  // by 28. A daily card of 320 by 430 gets min(160, 160) = 160; a free one of 235 by 330 gets
  // min(117.5, 60) = 60.
  const float picture = std::min(w * 0.5f, place.size.y - 270);
  offer.image = &MakeCardPicture(card, offer.currentData.sprite, -92, picture);
  ui::TextStyle amount = ui::TextStyle::Number();
  amount.size = 46;
  amount.color = ui::Theme::kGold;
  offer.amountText = &ui::MakeText(
      card, "Amount", ui::Place::At(ui::Anchor::Top, {0, -92 - picture + 4}, {w - 20, 56}), "",
      amount);
  PriceTag price =
      MakePriceTag(card, "Price", ui::Place::At(ui::Anchor::Bottom, {-10, 40}, {150, 58}), 44);
  offer.coinImage = price.icon;
  offer.priceText = price.amount;
  offer.unavailableText = &MakeUnavailable(card, w);
  // The ribbon hangs on the button itself and not on the card content, and starts 26 above the
  // card's top edge. It is hidden here, and an offer without permanent data gets no panel at all.
  if (content.permanentData) {
    ui::Image& band = ui::MakeImage(button->gameObject(), "PermanentPanel",
                                    ui::Place::At(ui::Anchor::Top, {0, 26}, {w - 40, 60}));
    band.SetSliced(ui::Theme::kRibbon, {60, 30, 60, 40}, 0.5f);
    band.raycastTarget = false;
    ui::TextStyle style = ui::TextStyle::ButtonLabel();
    style.size = 28;
    ui::MakeText(band, "Label", ui::Place::Fill(30, 4, 30, 12), ui::Term("offer_extra"), style);
    band.gameObject().SetActive(false);
    offer.permanentPanel = &band.gameObject();
  }
  button->onClick.AddListener([&offer] { offer.Buy(); });
  // Comes last, so that the offer's data and widget pointers are set before it works on them.
  offer.SetButtonSimpleDetails();
  return offer;
}

// The group that deals new offers is put on `content`, where BuildShopWindow looks it up
// afterwards to add the free offers.
void BuildDailyOffers(engine::GameObject& content, ShopCanvas& shop, const EconomyContent& c) {
  MakeRibbonTitle(content, "Ribbon", ui::Place::At(ui::Anchor::Top, {0, -10}, {660, 124}),
                  ui::Term("shop_daily_offers"));
  ui::Image& pill = ui::MakePanel(
      content, "Timer", ui::Place::At(ui::Anchor::Top, {0, -134}, {640, 64}), ui::PanelStyle::Pill);
  pill.raycastTarget = false;
  ui::TextStyle timer = ui::TextStyle::Body();
  timer.font = "bodyBold";
  timer.size = 32;
  timer.bestFit = true;
  auto& group = content.AddComponent<TimedChangeableGroupButton>();
  group.timeText = &ui::MakeText(pill, "Text", ui::Place::Fill(24, 4, 24, 4), "", timer);
  // Three cards and two gaps fill 1000: (1000 - 40) / 3 = 320. The centres lie at -340, 0 and 340,
  // so the row runs from -500 to 500.
  const float w = (1000 - 2 * kCardGap) / 3;
  for (size_t i = 0; i < c.dailyOffers.size() && i < 3; ++i) {
    const float x = (static_cast<float>(i) - 1) * (w + kCardGap);
    ChangeableButton& offer = MakeOfferCard(content, c.dailyOffers[i],
                                            ui::Place::At(ui::Anchor::Top, {x, -222}, {w, 430}));
    group.buttons.push_back(&offer);
    shop.promoButtons.push_back(&offer);
  }
}

void BuildBoxes(engine::GameObject& content, ShopCanvas& shop, float top) {
  MakeSectionTitle(content, "shop_boxes", top);
  struct Look {
    const char* name;
    const char* term;
    const char* art;
    int32_t price;
    ui::Button** button;
    ui::Text** waiting;
    std::function<void()> buy;
  };
  // `price` is copied as the table is made, so the shop's prices must be set before this function
  // runs. `button` and `waiting` are addresses of the shop's fields, which the loop below fills.
  const Look looks[] = {
      {"ClubBoxCard", "box_club_title", "art/economy/club_box_closed.png", shop.clubBoxPrice,
       &shop.clubBoxButton, &shop.clubBoxWaiting, [&shop] { shop.GetClubBox(); }},
      {"CharBoxCard", "box_char_title", "art/economy/char_box_closed.png", shop.charBoxPrice,
       &shop.charBoxButton, &shop.charBoxWaiting, [&shop] { shop.GetCharBox(); }},
  };
  const float w = (1000 - kCardGap) / 2;
  for (size_t i = 0; i < 2; ++i) {
    const Look& look = looks[i];
    const float x = (i == 0 ? -1 : 1) * (w + kCardGap) / 2;
    ui::Button* button = nullptr;
    engine::GameObject& card =
        MakeCard(content, look.name, ui::Place::At(ui::Anchor::Top, {x, top - 80}, {w, 400}),
                 ui::ButtonStyle::Blue, button);
    MakeCardTitle(card, ui::Term(look.term), w, 40);
    MakeCardPicture(card, look.art, -92, 210);
    PriceTag price =
        MakePriceTag(card, "Price", ui::Place::At(ui::Anchor::Bottom, {-10, 40}, {160, 60}), 46);
    price.icon->SetSprite(CurrencyIcon(Currency::Diamond));
    price.amount->SetText(std::to_string(look.price));
    ui::TextStyle badge = ui::TextStyle::Body();
    badge.font = "bodyBold";
    badge.size = 28;
    badge.color = ui::Theme::kGold;
    *look.waiting = &ui::MakeText(
        card, "Waiting", ui::Place::At(ui::Anchor::Top, {0, -300}, {w - 30, 40}), "", badge);
    (*look.waiting)->gameObject().SetActive(false);
    // The listener captures the shop alone, so it does not depend on the local table, which is
    // gone when a press comes.
    button->onClick.AddListener(look.buy);
    *look.button = button;
  }
}

void BuildCoinPacks(engine::GameObject& content, ShopCanvas& shop, const EconomyContent& c,
                    float top) {
  MakeSectionTitle(content, "shop_coins", top);
  const float w = (1000 - 2 * kCardGap) / 3;
  for (size_t i = 0; i < c.coinsItems.size() && i < 3; ++i) {
    const CoinShopItem& pack = c.coinsItems[i];
    const float x = (static_cast<float>(i) - 1) * (w + kCardGap);
    ui::Button* button = nullptr;
    engine::GameObject& card = MakeCard(content, "CoinPack" + std::to_string(i),
                                        ui::Place::At(ui::Anchor::Top, {x, top - 80}, {w, 340}),
                                        ui::ButtonStyle::Orange, button);
    ui::TextStyle amount = ui::TextStyle::Number();
    amount.size = 48;
    amount.color = ui::Theme::kGold;
    ui::MakeText(card, "Coins", ui::Place::At(ui::Anchor::Top, {0, -12}, {w - 20, 64}),
                 std::to_string(pack.coins), amount);
    ui::Image& picture = MakeCardPicture(card, pack.sprite, -76, 150);
    PriceTag price =
        MakePriceTag(card, "Price", ui::Place::At(ui::Anchor::Bottom, {-10, 40}, {140, 56}), 44);
    price.icon->SetSprite(CurrencyIcon(Currency::Diamond));
    price.amount->SetText(std::to_string(pack.diamondPrice));
    // Copied by value into the listener, since the loop's counter is gone when a press comes. It
    // equals the pack's place in `shop.coinsItems`, as long as that list is empty at the start and
    // gets one entry per turn.
    const auto index = static_cast<int32_t>(i);
    button->onClick.AddListener([&shop, index] { shop.BuyCoins(index); });
    shop.coinsItems.push_back({pack, picture.GetComponent<ui::RectTransform>()});
  }
}

// The free offers are dealt anew with the daily ones.
void BuildFreeRow(engine::GameObject& content, ShopCanvas& shop, const EconomyContent& c,
                  TimedChangeableGroupButton& group, float top) {
  MakeSectionTitle(content, "shop_free", top);
  // Four columns: (1000 - 60) / 4 = 235, with centres at -382.5, -127.5, 127.5 and 382.5. Free
  // offers come first, then the gift and the wheel, so two free offers fill the row exactly; the
  // loop sets no limit, and a third would push the wheel to 637.5, outside the row.
  const float w = (1000 - 3 * kCardGap) / 4;
  float x = -1.5f * (w + kCardGap);
  for (const OfferButtonContent& free : c.freeOffers) {
    ChangeableButton& offer =
        MakeOfferCard(content, free, ui::Place::At(ui::Anchor::Top, {x, top - 80}, {w, 330}));
    // Set after MakeOfferCard has called SetButtonSimpleDetails, so the ad icon replaces whatever
    // that left.
    offer.coinImage->SetSprite(CurrencyIcon(Currency::RewardedAd));
    group.buttons.push_back(&offer);
    shop.promoButtons.push_back(&offer);
    x += w + kCardGap;
  }

  ui::Button* giftButton = nullptr;
  engine::GameObject& gift =
      MakeCard(content, "GiftCard", ui::Place::At(ui::Anchor::Top, {x, top - 80}, {w, 330}),
               ui::ButtonStyle::Green, giftButton);
  // The key and the waiting time must be filled in before the component's Start runs, which reads
  // the stored date under `buttonKey`.
  auto& timed = giftButton->gameObject().AddComponent<TimedRewardButton>();
  timed.buttonKey = c.timedReward.buttonKey;
  timed.hours = c.timedReward.hours;
  timed.coins = c.timedReward.coins;
  timed.diamonds = c.timedReward.diamonds;
  timed.button = giftButton;
  MakeCardTitle(gift, ui::Term("shop_gift"), w, 32);
  MakeCardPicture(gift, "art/economy/gift.png", -92, 130);
  PriceTag reward =
      MakePriceTag(gift, "Reward", ui::Place::At(ui::Anchor::Bottom, {-6, 40}, {130, 52}), 40);
  // The tag shows one currency: coins when there are some, otherwise diamonds. With 0 coins and 5
  // diamonds it reads 5 beside the diamond icon. Taking the gift adds both amounts whatever the
  // tag shows.
  reward.amount->SetText(
      std::to_string(c.timedReward.coins > 0 ? c.timedReward.coins : c.timedReward.diamonds));
  if (c.timedReward.coins <= 0) reward.icon->SetSprite(CurrencyIcon(Currency::Diamond));
  timed.readyContent = reward.group;
  ui::Text& wait = MakeUnavailable(gift, w);
  // MakeUnavailable hides its text; here it shows until the timed button decides between the
  // countdown and `readyContent`.
  wait.gameObject().SetActive(true);
  timed.timeText = &wait;
  timed.timeTextContent = &wait.gameObject();
  giftButton->onClick.AddListener([&timed] { timed.OnRewardReceived(); });
  x += w + kCardGap;

  ui::Button* wheelButton = nullptr;
  engine::GameObject& wheel =
      MakeCard(content, "WheelCard", ui::Place::At(ui::Anchor::Top, {x, top - 80}, {w, 330}),
               ui::ButtonStyle::Blue, wheelButton);
  MakeCardTitle(wheel, ui::Term("roulette_title"), w, 32);
  MakeCardPicture(wheel, "art/economy/wheel_icon.png", -92, 130);
  ui::TextStyle tickets = ui::TextStyle::Body();
  tickets.font = "bodyBold";
  tickets.size = 30;
  shop.ticketText = &ui::MakeText(
      wheel, "Tickets", ui::Place::At(ui::Anchor::Bottom, {0, 34}, {w - 20, 60}), "", tickets);
  shop.rouletteButton = wheelButton;
  wheelButton->onClick.AddListener([&shop] { shop.OpenRoulette(); });
}

}  // namespace

// Adds the shop component first and then lays out the sections from top to bottom. Without tables
// the window gets a placeholder, but the component is there already, so there is something to
// return in both cases. The return relies on BuildAsOne having run the lambda.
ShopCanvas& BuildShopWindow(engine::GameObject& window) {
  ShopCanvas* made = nullptr;
  const EconomyContent* tables = EconomyTables();
  BuildAsOne([&] {
    auto& shop = window.AddComponent<ShopCanvas>();
    made = &shop;
    if (tables == nullptr) {
      BuildPlaceholderWindow(window, WindowType::Shop);
      return;
    }
    shop.clubBoxPrice = tables->boxes.clubBoxPrice;
    shop.charBoxPrice = tables->boxes.charBoxPrice;
    engine::GameObject& view = ui::MakeObject(window, "Viewport", ui::Place::Fill(0, 0, 0, 0));
    view.AddComponent<ui::Image>().color = Color::Clear();  // drags start between cards too
    view.AddComponent<ui::RectMask>();
    engine::GameObject& content = ui::MakeObject(view, "Content", ui::Place::Top(kContentHeight));
    auto& scroll = view.AddComponent<ui::ScrollRect>();
    scroll.viewport = view.GetComponent<ui::RectTransform>();
    scroll.content = content.GetComponent<ui::RectTransform>();

    BuildDailyOffers(content, shop, *tables);
    // BuildDailyOffers has put the group on `content`, so this lookup must follow it; the free row
    // joins the same group.
    auto* group = content.GetComponent<TimedChangeableGroupButton>();
    // Each top leaves room for the section above: the daily cards end at 652, the boxes at 770 +
    // 400 = 1170 and the coin packs at 1280 + 340 = 1620. A changed card height means moving the
    // tops below it.
    BuildBoxes(content, shop, -690);
    BuildCoinPacks(content, shop, *tables, -1200);
    BuildFreeRow(content, shop, *tables, *group, -1640);
  });
  return *made;
}

}  // namespace golf
