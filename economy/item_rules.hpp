#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "core/character_data.hpp"
#include "core/club.hpp"
#include "core/save_data.hpp"
#include "economy/record_change.hpp"

namespace golf {

class GameManagerGod;

// A uniform pick in [0, n) for n > 0; the game passes its seeded random numbers.
using Pick = std::function<int32_t(int32_t n)>;

// The club box's draw: every club the player does not own, entered 3 - rarity times, so a
// common club is three times and an uncommon club twice as likely as a rare one.
std::vector<int32_t> ClubDrawList(const std::vector<Club>& clubs, const SaveData& save);
bool HasPossibleClub(const std::vector<Club>& clubs, const SaveData& save);
std::optional<int32_t> GetPossibleClubId(const std::vector<Club>& clubs, const SaveData& save,
                                         const Pick& pick);

std::vector<int32_t> CharactersNotOwned(const std::vector<CharacterData>& characters,
                                        const SaveData& save);
// One character the player lacks, uniformly; none when every one is owned.
std::optional<int32_t> ChooseCharId(const std::vector<CharacterData>& characters,
                                    const SaveData& save, const Pick& pick);

// A box can still be won when what is left to draw exceeds the boxes already waiting: for
// clubs the size of the draw list, for characters their number.
bool CanWinClubBox(const std::vector<Club>& clubs, const SaveData& save);
bool CanWinCharBox(const std::vector<CharacterData>& characters, const SaveData& save);

// The customise window's lists: what the player owns, characters by type and clubs by
// rarity, ties in table order.
std::vector<const CharacterData*> OwnedCharacters(const std::vector<CharacterData>& characters,
                                                  const SaveData& save);
std::vector<const Club*> OwnedClubs(const std::vector<Club>& clubs, const SaveData& save);

const Club* FindClub(const std::vector<Club>& clubs, int32_t id);
const CharacterData* FindCharacter(const std::vector<CharacterData>& characters, int32_t id);

// Raises an owned club below the top level by one for its price in coins, in one save.
ChangeResult UpgradeClub(GameManagerGod& gm, int32_t clubID);

enum class BoxKind { Club, Character };

// Buys one box for diamonds: the price is taken and the box waits to be opened, in one save.
// Refused while nothing is left to win beyond the boxes already waiting.
ChangeResult BuyBox(GameManagerGod& gm, BoxKind kind, int32_t diamondPrice);

// What an opened box gave.
struct BoxContents {
  std::optional<int32_t> itemId;  // the club or character, now owned
  int32_t coins = 0;              // coins given instead when everything was owned
};

// Opens a box in one save: the drawn item (or, when it is owned by now, another draw) is
// marked owned, or, when nothing is left to win, `allOwnedCoins` are paid instead. A box that
// was waiting lowers its counter; a box of a given item (`fromPending` false) does not.
ChangeResult OpenBox(GameManagerGod& gm, BoxKind kind, std::optional<int32_t> drawn,
                     bool fromPending, int32_t allOwnedCoins, const Pick& pick,
                     BoxContents& contents);

}  // namespace golf
