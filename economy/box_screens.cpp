/*
 * Runs the screens that open a club or character box and those that present one given item. The
 * Make functions build a canvas, add the screen component and connect a button to it. For a box,
 * Start launches a routine that waits for a tap, settles what the player gets and only then
 * animates, shows the item or the coins from contents, and closes on another tap. An item screen
 * has no routine: SetItem unlocks the item if needed and fills the parts, and CloseItem removes
 * the canvas.
 */
#include "economy/box_screens.hpp"

#include <fmt/format.h>

#include "core/game_manager_god.hpp"
#include "core/rarity.hpp"
#include "economy/economy_system.hpp"
#include "engine/anim/animator.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_factory.hpp"
#include "engine/ui/ui_tween.hpp"
#include "menus/menu_audio.hpp"
#include "menus/menu_widgets.hpp"
#include "menus/reward_flight.hpp"

namespace golf {

namespace ui = engine::ui;

namespace {

constexpr const char* kChestAppears = "event:/SFX/Gameplay/ChestAppears";
constexpr const char* kChestOpen = "event:/SFX/Gameplay/ChestOpen";
constexpr const char* kChestNewItem = "event:/SFX/Gameplay/ChestNewItem";

void Show(engine::GameObject* object, bool shown) {
  if (object != nullptr) object->SetActive(shown);
}

// The coins paid in place of an item when none is left to win; without the economy tables this is
// 0.
int32_t AllOwnedCoins(BoxKind kind) {
  const EconomyContent* tables = EconomyTables();
  if (tables == nullptr) return 0;
  return kind == BoxKind::Club ? tables->boxes.clubBoxAllOwnedCoins
                               : tables->boxes.charBoxAllOwnedCoins;
}

}  // namespace

void FillClubParts(BoxScreenParts& parts, const Club& club, int32_t level) {
  const engine::Color tint = RarityColor(club.rarity, EconomyRarityColors());
  if (parts.picture != nullptr) {
    parts.picture->SetSprite(club.clubSprite);
    parts.picture->color = engine::Color::White();
    // FillCharacterParts hides the picture and shows the figure, so a club has to switch both
    // back.
    parts.picture->gameObject().SetActive(true);
  }
  if (parts.nameText != nullptr) parts.nameText->SetTerm(club.clubName);
  if (parts.rarityText != nullptr) ShowRarity(*parts.rarityText, club.rarity);
  if (parts.stats.group != nullptr) FillClubStats(parts.stats, club, level, false, tint);
  Show(parts.figureAnchor, false);
}

void FillCharacterParts(BoxScreenParts& parts, const CharacterData& character) {
  if (parts.nameText != nullptr) parts.nameText->SetTerm(character.name);
  if (parts.rarityText != nullptr) ShowRarity(*parts.rarityText, character.rarity);
  if (parts.descriptionText != nullptr) parts.descriptionText->SetTerm(character.DescriptionTerm());
  if (parts.figureAnchor != nullptr) {
    // Each call adds a new Figure image, so those from an earlier call are removed first;
    // otherwise they would pile up in the anchor.
    for (engine::Transform* child : parts.figureAnchor->transform().children())
      engine::Destroy(child->gameObject());
    ui::Image& figure = ui::MakeImage(*parts.figureAnchor, "Figure", ui::Place::Fill(),
                                      character.characterThumbnail);
    figure.preserveAspect = true;
    // The figure must not catch touches, or a tap on it would miss the full-screen button behind
    // it.
    figure.raycastTarget = false;
    parts.figureAnchor->SetActive(true);
  }
  if (parts.picture != nullptr) parts.picture->gameObject().SetActive(false);
}

// Boxes. ----------------------------------------------------------------------------------

engine::Routine BoxScreen::WaitForTap() {
  // Clearing the flag first drops taps made before the wait began, so a tap during the opening
  // animation does not also close the screen.
  tapped_ = false;
  auto tapped = [this] { return tapped_; };
  co_await engine::Until(tapped);
}

void BoxScreen::FillClub(int32_t clubId) {
  GameManagerGod* gm = GameManagerGod::Instance;
  const Club* club = gm != nullptr ? FindClub(gm->clubs, clubId) : nullptr;
  if (club == nullptr) return;
  FillClubParts(parts, *club, club->clubLevel(gm->playerData));
  Show(parts.itemGroup, true);
}

void BoxScreen::FillCharacter(int32_t charId) {
  GameManagerGod* gm = GameManagerGod::Instance;
  const CharacterData* character =
      gm != nullptr ? FindCharacter(gm->charactersData, charId) : nullptr;
  if (character == nullptr) return;
  FillCharacterParts(parts, *character);
  Show(parts.itemGroup, true);
}

void BoxScreen::FillCoins(int32_t coins, const char* reasonTerm) {
  // fmt: g++ 12 at -O3 reports a false -Wrestrict overlap in "+" + std::to_string().
  if (parts.coinsText != nullptr) parts.coinsText->SetText(fmt::format("+{}", coins));
  if (parts.coinsReason != nullptr) parts.coinsReason->SetTerm(reasonTerm);
  if (parts.coinsGroup != nullptr) ui::PopIn(*parts.coinsGroup, 0.3f, 0.6f);
}

// Runs as the last step of both sequences. With no coins to show, the object is destroyed right
// after the tap; otherwise the routine first waits for the flight to land.
engine::Routine BoxScreen::Close() {
  if (parts.closeHint != nullptr) ui::PopIn(*parts.closeHint, 0.25f, 0.9f);
  co_await WaitForTap();
  Show(parts.closeHint, false);
  if (contents.coins > 0 && parts.coinsPoint != nullptr) {
    // The coins fly into the counter before the screen goes.
    bool landed = false;
    bool* flag = &landed;
    FlyToCounter(Currency::Coin, *parts.coinsPoint, contents.coins, 2, [flag] { *flag = true; });
    auto done = [flag] { return *flag; };
    co_await engine::Until(done);
  }
  engine::Destroy(gameObject());
}

// Here clubID is a position in gm->clubs, checked against its size, while clubToGive holds the id
// of the club found there. That club is unlocked and saved now, so Sequence skips OpenBox and only
// plays the opening.
void ClubBox::SetClubToReceive(int32_t clubID) {
  itemSpecified = true;
  GameManagerGod* gm = GameManagerGod::Instance;
  if (gm == nullptr || clubID < 0 || clubID >= static_cast<int32_t>(gm->clubs.size())) return;
  clubToGive = gm->clubs[static_cast<size_t>(clubID)].id;
  if (!gm->playerData.ClubIsUnlocked(*clubToGive)) {
    gm->playerData.SetClubUnlocked(*clubToGive);
    SavePlayer(*gm);
  }
}

bool ClubBox::HasPossibleClub() const {
  GameManagerGod* gm = GameManagerGod::Instance;
  // The golf:: qualifier reaches the free function; the plain name would find this member instead.
  return gm != nullptr && golf::HasPossibleClub(gm->clubs, gm->playerData);
}

std::optional<int32_t> ClubBox::GetPossibleClubId() const {
  GameManagerGod* gm = GameManagerGod::Instance;
  if (gm == nullptr) return std::nullopt;
  return golf::GetPossibleClubId(gm->clubs, gm->playerData, GamePick());
}

void ClubBox::Start() { StartRoutine(Sequence(), "Sequence"); }

engine::Routine ClubBox::Sequence() {
  // These waits give whoever made the box time to call SetClubToReceive before a club is drawn.
  co_await engine::NextFrame();
  co_await engine::EndOfFrame();
  if (!itemSpecified) clubToGive = GetPossibleClubId();
  co_await engine::RealSeconds(0.1);
  PlayEventByPath(kChestAppears);
  co_await engine::RealSeconds(0.1);
  // OpenBox can refuse. Then a notice is shown and the loop waits for another tap with the same
  // clubToGive, so the box stays closed until the result is kDone.
  for (;;) {
    co_await WaitForTap();
    GameManagerGod* gm = GameManagerGod::Instance;
    if (gm == nullptr) co_return;
    if (itemSpecified) {
      contents.itemId = clubToGive;
      break;
    }
    // Owned and saved at this tap: closing the app during the animation keeps the club.
    const ChangeResult result = OpenBox(*gm, BoxKind::Club, clubToGive, true,
                                        AllOwnedCoins(BoxKind::Club), GamePick(), contents);
    if (result == ChangeResult::kDone) break;
    NoticeFor(result);
  }
  // Times from the accepted tap: the open sound and the item or coins at 0.3 s, the new item sound
  // at 1.2 s, the info panel at 1.5 s and the closing hint at 3.0 s. Changing one wait shifts
  // everything after it.
  opened_ = true;
  Show(parts.tapHint, false);
  if (parts.boxAnimator != nullptr) parts.boxAnimator->Play("BoxOpening");
  co_await engine::RealSeconds(0.3);
  PlayEventByPath(kChestOpen);
  if (contents.itemId)
    FillClub(*contents.itemId);
  else
    FillCoins(contents.coins, "box_all_clubs_owned");
  co_await engine::RealSeconds(0.9);
  PlayEventByPath(kChestNewItem);
  co_await engine::RealSeconds(0.3);
  if (contents.itemId && parts.infoGroup != nullptr) ui::PopIn(*parts.infoGroup, 0.3f, 0.8f);
  co_await engine::RealSeconds(1.5);
  co_await Close();
}

void CharBoxcanvas::ChooseCharId() {
  GameManagerGod* gm = GameManagerGod::Instance;
  if (gm == nullptr) return;
  charToGive = golf::ChooseCharId(gm->charactersData, gm->playerData, GamePick());
}

void CharBoxcanvas::Start() {
  ChooseCharId();
  StartRoutine(Sequence(), "Sequence");
}

engine::Routine CharBoxcanvas::Sequence() {
  co_await engine::RealSeconds(0.2);
  PlayEventByPath(kChestAppears);
  for (;;) {
    co_await WaitForTap();
    GameManagerGod* gm = GameManagerGod::Instance;
    if (gm == nullptr) co_return;
    const ChangeResult result = OpenBox(*gm, BoxKind::Character, charToGive, true,
                                        AllOwnedCoins(BoxKind::Character), GamePick(), contents);
    if (result == ChangeResult::kDone) break;
    NoticeFor(result);
  }
  // Shorter than the club box: the character with its info panel, or the coins, appears 0.8 s
  // after the accepted tap and the closing hint 2.3 s after it.
  opened_ = true;
  PlayEventByPath(kChestOpen);
  Show(parts.tapHint, false);
  if (parts.boxAnimator != nullptr) parts.boxAnimator->Play("CharBoxOpening");
  co_await engine::RealSeconds(0.8);
  if (contents.itemId) {
    FillCharacter(*contents.itemId);
    if (parts.infoGroup != nullptr) ui::PopIn(*parts.infoGroup, 0.3f, 0.8f);
  } else {
    FillCoins(contents.coins, "box_all_characters_owned");
  }
  PlayEventByPath(kChestNewItem);
  co_await engine::RealSeconds(1.5);
  co_await Close();
}

// Item screens. ---------------------------------------------------------------------------

void ClubReceivedCanvas::SetItem(int32_t clubId) {
  GameManagerGod* gm = GameManagerGod::Instance;
  const Club* club = gm != nullptr ? FindClub(gm->clubs, clubId) : nullptr;
  if (club == nullptr) return;
  // A club that is already unlocked is only shown, which spares a save. The unlock comes before
  // clubLevel reads the same player data.
  if (!club->unlocked(gm->playerData)) {
    club->SetUnlocked(gm->playerData);
    SavePlayer(*gm);
  }
  FillClubParts(parts, *club, club->clubLevel(gm->playerData));
  PlayEventByPath(kChestNewItem);
}

void ClubReceivedCanvas::CloseItem() {
  PlayMenuSound("backInteraction");
  engine::Destroy(gameObject());
}

void CharReceivedCanvas::SetItem(int32_t itemId) {
  GameManagerGod* gm = GameManagerGod::Instance;
  const CharacterData* character =
      gm != nullptr ? FindCharacter(gm->charactersData, itemId) : nullptr;
  if (character == nullptr) return;
  if (!character->unlocked(gm->playerData)) {
    character->SetUnlocked(gm->playerData);
    SavePlayer(*gm);
  }
  FillCharacterParts(parts, *character);
  PlayEventByPath(kChestNewItem);
}

void CharReceivedCanvas::CloseItem() {
  PlayMenuSound("backInteraction");
  engine::Destroy(gameObject());
}

// Factories. ------------------------------------------------------------------------------

namespace {

// Builds one screen. The component is added before the layout because the tap handler has to refer
// to it; button and component sit under the same canvas and go together when the screen destroys
// its object.
template <class Screen>
Screen& MakeScreen(const char* name, BoxKind kind, bool box) {
  Screen* made = nullptr;
  BuildAsOne([&] {
    engine::GameObject& canvas = MakeEconomyCanvas(name, ui::Layer::kPopup + 10);
    Screen& screen = canvas.AddComponent<Screen>();
    made = &screen;
    std::function<void()> onTap;
    // Box screens have Cliqued and item screens have CloseItem; if constexpr compiles only the
    // branch the class can satisfy.
    if constexpr (std::is_base_of_v<BoxScreen, Screen>)
      onTap = [&screen] { screen.Cliqued(); };
    else
      onTap = [&screen] { screen.CloseItem(); };
    screen.parts = BuildBoxScreen(canvas, kind, box, std::move(onTap));
  });
  return *made;
}

}  // namespace

// The last argument has to match the class: true lays out the box, hints and coins that Sequence
// uses, false an item with a close button.
ClubBox& MakeClubBox() { return MakeScreen<ClubBox>("ClubBox", BoxKind::Club, true); }

CharBoxcanvas& MakeCharBox() {
  return MakeScreen<CharBoxcanvas>("CharBox", BoxKind::Character, true);
}

ClubReceivedCanvas& MakeClubReceived() {
  return MakeScreen<ClubReceivedCanvas>("ClubReceivedCanvas", BoxKind::Club, false);
}

CharReceivedCanvas& MakeCharReceived() {
  return MakeScreen<CharReceivedCanvas>("CharReceivedCanvas", BoxKind::Character, false);
}

}  // namespace golf
