/*
 * Drives one shop button whose offer is dealt from a pool and remembered in PlayerPrefs. The
 * stored number decides what OnEnable shows: from 1 up it is a position in dataList counted from
 * one, and the bought states lie below that. RandomizeDataConfig deals and stores an offer; Buy
 * pays for it or plays an ad, then LockButton moves on to the permanent offer or to sold out.
 * currentData is what the button shows and sells. A purchase keeps to an order: grant, store the
 * state, lock, then present the reward.
 */
#include "economy/changeable_button.hpp"

#include "core/game_manager_god.hpp"
#include "economy/box_screens.hpp"
#include "economy/economy_seams.hpp"
#include "economy/economy_system.hpp"
#include "economy/economy_widgets.hpp"
#include "economy/promotion.hpp"
#include "engine/platform/prefs.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/text.hpp"
#include "menus/menu_audio.hpp"
#include "menus/menu_seams.hpp"

namespace golf {

namespace ui = engine::ui;

namespace {

// Offers without an ad placement are ready at all times. An ad offer needs both hooks installed
// and an ad available for its placement.
bool AdReady(const ButtonData& offer) {
  const char* placement = AdPlacement(offer.promotionItemType);
  if (*placement == '\0') return true;
  const MenuSeams& hooks = MenuHooks();
  return hooks.rewardedAdAvailable && hooks.showRewardedAd && hooks.rewardedAdAvailable(placement);
}

}  // namespace

// No key gives no value, which keeps a button without a stored deal apart from one whose stored
// number is 0.
std::optional<int32_t> ChangeableButton::StoredState() const {
  if (!engine::PlayerPrefs::HasKey(changeableButtonKey)) return std::nullopt;
  return engine::PlayerPrefs::GetInt(changeableButtonKey);
}

void ChangeableButton::Store(int32_t value) {
  engine::PlayerPrefs::SetInt(changeableButtonKey, value);
}

void ChangeableButton::OnEnable() {
  const auto stored = StoredState();
  if (!stored) {
    RefreshAvailability();
    return;
  }
  // With four offers the values 1 to 4 are valid, while 0 or 5 locks the button.
  if (*stored <= 0 || *stored > static_cast<int32_t>(dataList.size())) {
    // A value that names no offer of the pool counts as bought.
    LockButton();
    return;
  }
  currentData = dataList[static_cast<size_t>(*stored - 1)];
  PrepareToSetButton();
  UnlockButton();
}

// The plain details go first because an item offer then replaces the description and picture with
// those of its club or character.
void ChangeableButton::PrepareToSetButton() {
  SetButtonSimpleDetails();
  if (IsItemOffer(currentData.promotionItemType))
    SetButtonWithCharacterOrClubDetails(IsCharacterOffer(currentData.promotionItemType));
}

void ChangeableButton::SetButtonSimpleDetails() {
  if (descriptionText != nullptr) descriptionText->SetTerm(currentData.descrition);
  if (priceText != nullptr) {
    priceText->gameObject().SetActive(currentData.price > 0);
    priceText->SetText(std::to_string(currentData.price));
  }
  if (amountText != nullptr) {
    const auto type = static_cast<int32_t>(currentData.promotionItemType);
    // A reward of 1 shows no amount, and neither does a type numbered above 2, so renumbering
    // PromotionItemType would change which offers show one.
    const bool shown = currentData.reward >= 2 && type <= 2;
    amountText->gameObject().SetActive(shown);
    amountText->SetText(std::to_string(currentData.reward));
  }
  if (coinImage != nullptr) {
    coinImage->gameObject().SetActive(!currentData.coinSprite.empty());
    coinImage->SetSprite(currentData.coinSprite);
  }
  if (image != nullptr && !currentData.sprite.empty()) image->SetSprite(currentData.sprite);
  RefreshAvailability();
}

void ChangeableButton::SetButtonWithCharacterOrClubDetails(bool isCharacter) {
  GameManagerGod* gm = GameManagerGod::Instance;
  if (gm == nullptr) return;
  // For item offers reward holds the id of the club or character. When the player owns that item
  // already, a new deal is drawn instead of filling in its name and picture.
  if (CheckIfUserHasItem(currentData.reward, isCharacter)) {
    RandomizeDataConfig();
    return;
  }
  if (isCharacter) {
    const CharacterData* c = FindCharacter(gm->charactersData, currentData.reward);
    if (c == nullptr) return;
    if (descriptionText != nullptr) descriptionText->SetTerm(c->name);
    if (image != nullptr) image->SetSprite(c->characterThumbnail);
  } else {
    const Club* c = FindClub(gm->clubs, currentData.reward);
    if (c == nullptr) return;
    if (descriptionText != nullptr) descriptionText->SetTerm(c->clubName);
    if (image != nullptr) image->SetSprite(c->clubSprite);
  }
}

bool ChangeableButton::CheckIfUserHasItem(int32_t id, bool isCharacter) const {
  GameManagerGod* gm = GameManagerGod::Instance;
  if (gm == nullptr) return false;
  if (isCharacter) {
    const CharacterData* c = FindCharacter(gm->charactersData, id);
    return c != nullptr && c->unlocked(gm->playerData);
  }
  const Club* c = FindClub(gm->clubs, id);
  return c != nullptr && c->unlocked(gm->playerData);
}

void ChangeableButton::RandomizeDataConfig() {
  GameManagerGod* gm = GameManagerGod::Instance;
  OfferButtonContent pool{changeableButtonKey, dataList, permanentData};
  const auto index =
      gm != nullptr ? DealOffer(pool, gm->playerData, GamePick()) : std::optional<size_t>{};
  if (!index) {
    // Every offer of the pool is an item the player owns: the button is spent until the
    // next deal.
    Store(kOfferFixedBought);
    LockButton();
    return;
  }
  currentData = dataList[*index];
  SetButtonSimpleDetails();
  if (IsItemOffer(currentData.promotionItemType))
    SetButtonWithCharacterOrClubDetails(IsCharacterOffer(currentData.promotionItemType));
  // Counted from one, so dataList[2] is stored as 3 and OnEnable subtracts 1 to find it again.
  Store(static_cast<int32_t>(*index) + 1);
  UnlockButton();
}

void ChangeableButton::UnlockButton() {
  if (permanentPanel != nullptr) permanentPanel->SetActive(false);
  if (button != nullptr) button->SetInteractable(Usable());
  if (unavailableText != nullptr && !AdReady(currentData))
    unavailableText->gameObject().SetActive(true);
}

void ChangeableButton::LockButton() {
  const auto stored = StoredState();
  // A positive number is an offer position and turns into kOfferBought. A bought state already
  // stored is kept, so locking again does not put a sold permanent offer back on sale.
  if (stored && *stored > 0) Store(kOfferBought);
  const bool spent = StoredState().value_or(kOfferFixedBought) != kOfferBought;
  if (permanentPanel == nullptr || !permanentData) {
    if (button != nullptr) button->SetInteractable(false);
    if (unavailableText != nullptr) {
      unavailableText->SetTerm("offer_sold_out");
      unavailableText->gameObject().SetActive(true);
    }
    if (priceText != nullptr) priceText->gameObject().SetActive(false);
    if (coinImage != nullptr) coinImage->gameObject().SetActive(false);
    return;
  }
  permanentPanel->SetActive(true);
  currentData = *permanentData;
  PrepareToSetButton();
  if (button != nullptr) button->SetInteractable(!spent);
  if (spent && unavailableText != nullptr) {
    unavailableText->SetTerm("offer_sold_out");
    unavailableText->gameObject().SetActive(true);
  }
}

bool ChangeableButton::Usable() const { return AdReady(currentData); }

// Tells whether nothing is left to sell. With four offers, 1 to 4 are for sale and 5 is spent;
// kOfferBought is spent only when no permanent offer can follow, and states below it are spent.
bool ChangeableButton::Spent() const {
  const auto stored = StoredState();
  if (!stored) return false;
  if (*stored > static_cast<int32_t>(dataList.size())) return true;
  if (*stored == kOfferBought) return permanentPanel == nullptr || !permanentData;
  return *stored < kOfferBought;
}

void ChangeableButton::RefreshAvailability() {
  // A sold-out button keeps its text and stays disabled even when an ad becomes available.
  if (Spent()) return;
  const bool ready = AdReady(currentData);
  if (unavailableText != nullptr) {
    unavailableText->SetTerm("offer_no_video");
    unavailableText->gameObject().SetActive(!ready);
  }
  if (button != nullptr) button->SetInteractable(ready);
}

void ChangeableButton::ReportPurchase(const ButtonData& offer) {
  if (EconomyHooks().promotionalItem)
    EconomyHooks().promotionalItem(offer.promotionItemType, offer.price, offer.reward);
}

void ChangeableButton::Buy() {
  GameManagerGod* gm = GameManagerGod::Instance;
  if (gm == nullptr) return;
  usingPermanentData = permanentData && currentData == *permanentData;
  // A copy, because LockButton may put the permanent offer into currentData while the one just
  // bought still has to be reported and shown.
  const ButtonData offer = currentData;
  const char* placement = AdPlacement(offer.promotionItemType);
  if (*placement != '\0') {
    if (!AdReady(offer)) return;
    // The button can be destroyed while the ad plays, so the callback holds a weak reference and
    // its own copies of the offer and placement.
    engine::Weak<ChangeableButton> self(this);
    const std::string where = placement;
    // Runs only when the player watched the ad to the end.
    MenuHooks().showRewardedAd(placement, [self, offer, where] {
      GameManagerGod* manager = GameManagerGod::Instance;
      if (manager == nullptr) return;
      const ChangeResult result = GrantAdOffer(*manager, offer);
      NoticeFor(result);
      if (result != ChangeResult::kDone) return;
      if (MenuHooks().analyticsWatchReward) MenuHooks().analyticsWatchReward(where);
      if (EconomyHooks().promotionalItem)
        EconomyHooks().promotionalItem(offer.promotionItemType, offer.price, offer.reward);
      // The reward is granted and reported by now; without the button only the counters are left
      // to refresh.
      if (!self) {
        RefreshMenuCounters();
        return;
      }
      if (self->usingPermanentData) self->Store(kOfferFixedBought);
      self->LockButton();
      self->ReceiveCoinsOrDiamond(offer.reward,
                                  offer.promotionItemType == PromotionItemType::Coin_With_ADS);
    });
    return;
  }
  const ChangeResult result = BuyOffer(*gm, offer);
  NoticeFor(result);
  if (result != ChangeResult::kDone) return;
  PlayMenuSound("confirmInteraction");
  // Stored before anything is shown, so a second tap cannot buy a spent offer again.
  if (usingPermanentData) Store(kOfferFixedBought);
  // After a pool offer this stores kOfferBought and brings up the permanent one, if there is one.
  // After the permanent offer kOfferFixedBought is stored already, so the lock shows sold out.
  LockButton();
  ReportPurchase(offer);
  switch (offer.promotionItemType) {
    case PromotionItemType::Coin_With_Diamond: ReceiveCoinsOrDiamond(offer.reward, true); break;
    case PromotionItemType::Diamond_With_Coin: ReceiveCoinsOrDiamond(offer.reward, false); break;
    case PromotionItemType::Char_With_Coin:
    case PromotionItemType::Char_With_Diamond: ReceiveCharacterOrClub(offer.reward, true); break;
    case PromotionItemType::Club_With_Coin:
    case PromotionItemType::Club_With_Diamond: ReceiveCharacterOrClub(offer.reward, false); break;
    default: RefreshMenuCounters(); break;
  }
}

void ChangeableButton::ReceiveCoinsOrDiamond(int32_t amount, bool isCoin) {
  // The amount is in the record and saved already; the counter counts up to it.
  auto* from = GetComponent<ui::RectTransform>();
  // The flight takes care of the counter; without a RectTransform to start from, the counters are
  // refreshed at once.
  if (from != nullptr)
    FlyToCounter(isCoin ? Currency::Coin : Currency::Diamond, *from, amount, 2);
  else
    RefreshMenuCounters();
  if (usingPermanentData) Store(kOfferFixedBought);
}

void ChangeableButton::ReceiveCharacterOrClub(int32_t id, bool isCharacter) {
  if (isCharacter)
    MakeCharReceived().SetItem(id);
  else
    MakeClubReceived().SetItem(id);
  RefreshMenuCounters();
  if (usingPermanentData) Store(kOfferFixedBought);
}

}  // namespace golf
