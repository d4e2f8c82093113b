/*
 * Checks the values worked out from club, rarity and character data. Stats are interpolated over a
 * club's levels, while its level and the unlocked states are read from the SaveData passed in, so
 * the tests change the save and ask the same object again.
 */
#include "core/club.hpp"

#include <gtest/gtest.h>

#include "core/character_data.hpp"

namespace golf {
namespace {

TEST(Club, StatsRunFromMinimumToMaximumOverTheLevels) {
  Club club;
  club.forceUpgradeRange = {50, 100};
  club.accuracyUpgradeRange = {40, 95};
  club.guidLineUpgradeRange = {30, 90};
  EXPECT_FLOAT_EQ(club.Control(0), 50);
  EXPECT_FLOAT_EQ(club.Accuracy(0), 40);
  EXPECT_FLOAT_EQ(club.GuidLine(0), 30);
  EXPECT_FLOAT_EQ(club.Control(Club::maxClubLevel), 100);
  EXPECT_FLOAT_EQ(club.Accuracy(Club::maxClubLevel), 95);
  EXPECT_FLOAT_EQ(club.GuidLine(Club::maxClubLevel), 90);
  // Level 10 is halfway from 50 to 100, which on a straight scale makes 20 the top level. Accuracy
  // at level 4 is then 40 + 55 * 4 / 20 = 51.
  EXPECT_FLOAT_EQ(club.Control(10), 75);
  EXPECT_FLOAT_EQ(club.Accuracy(4), 51);
}

TEST(Club, LevelAndPriceComeFromTheSaveRecord) {
  Club club;
  club.id = 2;
  club.upgradePriceBase = 100;
  club.upgradePriceLevel = 40;
  SaveData save;
  EXPECT_FALSE(club.unlocked(save));
  EXPECT_EQ(club.clubLevel(save), 0);
  EXPECT_EQ(club.UpgradePrice(save), 100);
  club.SetUnlocked(save);
  EXPECT_TRUE(club.unlocked(save));
  club.SetClubLevel(save, 5);
  // Base 100 plus 5 levels at 40 each gives 300; at level 0 only the base is left.
  EXPECT_EQ(club.UpgradePrice(save), 300);
  EXPECT_FLOAT_EQ(club.Control(save), club.Control(5));
}

TEST(Rarity, TermsAndColoursOutsideTheScaleAreSafe) {
  EXPECT_EQ(RarityTerm(0), "common");
  EXPECT_EQ(RarityTerm(1), "uncommon");
  EXPECT_EQ(RarityTerm(2), "rare");
  EXPECT_EQ(RarityTerm(3), "");
  EXPECT_EQ(RarityTerm(-1), "");
  const engine::Color colors[] = {{0.5f, 0.5f, 0.5f, 1}, {0, 1, 0, 1}};
  EXPECT_EQ(RarityColor(1, colors), (engine::Color{0, 1, 0, 1}));
  // The list holds two colours, so index 2 is past its end and falls back to white.
  EXPECT_EQ(RarityColor(2, colors), engine::Color::White());
}

TEST(CharacterData, UnlockedStateLivesInTheSaveRecord) {
  CharacterData character;
  character.id = 4;
  character.name = "char_pellan";
  SaveData save;
  EXPECT_FALSE(character.unlocked(save));
  character.SetUnlocked(save);
  EXPECT_TRUE(character.unlocked(save));
  EXPECT_EQ(character.DescriptionTerm(), "char_pellan_desc");
}

}  // namespace
}  // namespace golf
