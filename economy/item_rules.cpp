/*
 * Works out what a box can give and changes the player's record when a club is upgraded or a box
 * is bought or opened. Draws start from a list of ids the player lacks, and the caller's Pick
 * chooses a position in it, so no random state lives here. The three changing functions test their
 * conditions first, then write to gm.playerData through Pay or a RecordChange and report a
 * ChangeResult.
 */
#include "economy/item_rules.hpp"

#include <algorithm>

#include "core/game_manager_god.hpp"

namespace golf {

std::vector<int32_t> ClubDrawList(const std::vector<Club>& clubs, const SaveData& save) {
  std::vector<int32_t> list;
  for (const Club& club : clubs) {
    if (club.unlocked(save)) continue;
    // Rarity 0 enters the id three times, rarity 1 twice and rarity 2 once. A rarity of 3 or more
    // would add nothing, so such a club could not be drawn.
    for (int32_t n = 0; n < 3 - club.rarity; ++n) list.push_back(club.id);
  }
  return list;
}

bool HasPossibleClub(const std::vector<Club>& clubs, const SaveData& save) {
  return !ClubDrawList(clubs, save).empty();
}

std::optional<int32_t> GetPossibleClubId(const std::vector<Club>& clubs, const SaveData& save,
                                         const Pick& pick) {
  const auto list = ClubDrawList(clubs, save);
  if (list.empty()) return std::nullopt;
  // The number from `pick` is used as an index without a check, so it must lie in [0, size). The
  // empty test above keeps the size positive, as Pick requires.
  return list[static_cast<size_t>(pick(static_cast<int32_t>(list.size())))];
}

std::vector<int32_t> CharactersNotOwned(const std::vector<CharacterData>& characters,
                                        const SaveData& save) {
  std::vector<int32_t> ids;
  for (const CharacterData& c : characters)
    if (!c.unlocked(save)) ids.push_back(c.id);
  return ids;
}

std::optional<int32_t> ChooseCharId(const std::vector<CharacterData>& characters,
                                    const SaveData& save, const Pick& pick) {
  const auto ids = CharactersNotOwned(characters, save);
  if (ids.empty()) return std::nullopt;
  return ids[static_cast<size_t>(pick(static_cast<int32_t>(ids.size())))];
}

bool CanWinClubBox(const std::vector<Club>& clubs, const SaveData& save) {
  // The size is made signed before the subtraction. With 2 entries and 3 boxes waiting this gives
  // -1, where unsigned arithmetic would wrap to a huge number and look winnable.
  return static_cast<int64_t>(ClubDrawList(clubs, save).size()) - save.clubBox > 0;
}

bool CanWinCharBox(const std::vector<CharacterData>& characters, const SaveData& save) {
  return static_cast<int64_t>(CharactersNotOwned(characters, save).size()) - save.charBox > 0;
}

std::vector<const CharacterData*> OwnedCharacters(const std::vector<CharacterData>& characters,
                                                  const SaveData& save) {
  // The pointers refer into `characters`, so they hold only while that vector lives and its
  // elements stay in place.
  std::vector<const CharacterData*> list;
  for (const CharacterData& c : characters)
    if (c.unlocked(save)) list.push_back(&c);
  std::stable_sort(list.begin(), list.end(), [](const CharacterData* a, const CharacterData* b) {
    return static_cast<int32_t>(a->charType) < static_cast<int32_t>(b->charType);
  });
  return list;
}

std::vector<const Club*> OwnedClubs(const std::vector<Club>& clubs, const SaveData& save) {
  std::vector<const Club*> list;
  for (const Club& c : clubs)
    if (c.unlocked(save)) list.push_back(&c);
  std::stable_sort(list.begin(), list.end(),
                   [](const Club* a, const Club* b) { return a->rarity < b->rarity; });
  return list;
}

const Club* FindClub(const std::vector<Club>& clubs, int32_t id) {
  auto it = std::find_if(clubs.begin(), clubs.end(), [id](const Club& c) { return c.id == id; });
  return it != clubs.end() ? &*it : nullptr;
}

const CharacterData* FindCharacter(const std::vector<CharacterData>& characters, int32_t id) {
  auto it = std::find_if(characters.begin(), characters.end(),
                         [id](const CharacterData& c) { return c.id == id; });
  return it != characters.end() ? &*it : nullptr;
}

ChangeResult UpgradeClub(GameManagerGod& gm, int32_t clubID) {
  const Club* club = FindClub(gm.clubs, clubID);
  if (club == nullptr || !club->unlocked(gm.playerData)) return ChangeResult::kNotPossible;
  const int32_t level = club->clubLevel(gm.playerData);
  if (level >= Club::maxClubLevel) return ChangeResult::kNotPossible;
  // Price and new level come from the same reading of `level`: a club at level 2 pays
  // UpgradePrice(2) and becomes level 3.
  return Pay(gm, {Currency::Coin, club->UpgradePrice(level)}, [&gm, club, level] {
    club->SetClubLevel(gm.playerData, level + 1);
    return true;
  });
}

ChangeResult BuyBox(GameManagerGod& gm, BoxKind kind, int32_t diamondPrice) {
  const bool winnable = kind == BoxKind::Club ? CanWinClubBox(gm.clubs, gm.playerData)
                                              : CanWinCharBox(gm.charactersData, gm.playerData);
  if (!winnable) return ChangeResult::kNotPossible;
  return Pay(gm, {Currency::Diamond, diamondPrice}, [&gm, kind] {
    (kind == BoxKind::Club ? gm.playerData.clubBox : gm.playerData.charBox) += 1;
    return true;
  });
}

ChangeResult OpenBox(GameManagerGod& gm, BoxKind kind, std::optional<int32_t> drawn,
                     bool fromPending, int32_t allOwnedCoins, const Pick& pick,
                     BoxContents& contents) {
  SaveData& save = gm.playerData;
  const bool club = kind == BoxKind::Club;
  auto owned = [&](int32_t id) {
    return club ? save.ClubIsUnlocked(id) : save.CharacterIsUnlocked(id);
  };
  // Testing `drawn` first keeps an empty optional from being dereferenced, and `!exists ||` below
  // does the same for owned().
  const bool exists = drawn && (club ? FindClub(gm.clubs, *drawn) != nullptr
                                     : FindCharacter(gm.charactersData, *drawn) != nullptr);
  // The second draw can also come back empty, and that is what leads to the coins further down.
  if (!exists || owned(*drawn))
    drawn = club ? GetPossibleClubId(gm.clubs, save, pick)
                 : ChooseCharId(gm.charactersData, save, pick);
  // The change is opened before the first write to `save`; the drawing above only reads it.
  RecordChange change(gm);
  if (fromPending) {
    int32_t& waiting = club ? save.clubBox : save.charBox;
    // The counter stops at zero, even when a pending box is opened with none counted.
    waiting = std::max(0, waiting - 1);
  }
  // The result is collected in a local, so the caller's `contents` stays untouched when the commit
  // fails.
  BoxContents given;
  if (drawn) {
    if (club)
      save.SetClubUnlocked(*drawn);
    else
      save.SetCharacterUnlocked(*drawn);
    given.itemId = drawn;
  } else {
    AddCurrency(save, Currency::Coin, allOwnedCoins);
    given.coins = allOwnedCoins;
  }
  if (!change.Commit()) return ChangeResult::kNotSaved;
  contents = given;
  return ChangeResult::kDone;
}

}  // namespace golf
