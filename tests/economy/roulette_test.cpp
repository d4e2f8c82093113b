// The prize wheel: where it stops, what each slice pays, and a ticket spent once.
#include <gtest/gtest.h>

#include <map>

#include "economy/roulette_rules.hpp"
#include "tests/economy/economy_fixture.hpp"

namespace golf {
namespace {

using R = RouletRewardType;
using testing::CyclingPick;
using testing::Economy;
using testing::MakeCharacter;
using testing::MakeClub;

// Tests the prize wheel from its angles to its payment. The angle and spin tests are pure
// arithmetic, the draw tests choose a slice from a table and a record, and the lever tests run a
// whole pull with its ticket, prize and save. The wheel has eight slices, with the character box
// at index 3 and the club box at index 7, and later tests rely on those positions.
RouletteContent Wheel() {
  RouletteContent w;
  w.items = {R::Coin_1, R::Diamond_1, R::Coin_2, R::CharBox,
             R::Coin_1, R::Diamond_2, R::Coin_2, R::ClubBox};
  return w;
}

GameContent Tables() {
  GameContent c;
  // Club 1 has rarity 2 and so enters the club draw once. One waiting club box is therefore enough
  // to rule out the club slice; a common club would need three.
  c.clubs = {MakeClub(0, 0), MakeClub(1, 2)};
  c.charactersData = {MakeCharacter(0, 0, CharType::Tavio), MakeCharacter(1, 1, CharType::Marela)};
  c.initialPlayerData.SetClubUnlocked(0);
  c.initialPlayerData.SetCharacterUnlocked(0);
  return c;
}

TEST(WheelAngles, SlicesAndTargets) {
  EXPECT_FLOAT_EQ(WheelSpin::ItemAngleSize(8), 45);
  // Eight slices of 45 degrees each put the centre of slice 3 at 3.5 * 45 = 157.5.
  EXPECT_FLOAT_EQ(WheelSpin::SliceCentre(3, 8), 157.5f);
  // Five whole turns come before the slice: 5 * 360 + 157.5 = 1957.5.
  EXPECT_FLOAT_EQ(WheelSpin::TargetAngle(0, 3, 8, 5), 1957.5f);
  // A second spin keeps the whole turns it stopped on and adds its own.
  EXPECT_FLOAT_EQ(WheelSpin::TargetAngle(1957.5f, 0, 8, 5), 1800 + 1800 + 22.5f);
  // Starting at 157.5 there is no whole turn to keep, so only the two new ones count: 720 + 7.5 *
  // 45 = 1057.5.
  EXPECT_FLOAT_EQ(WheelSpin::TargetAngle(157.5f, 7, 8, 2), 720 + 337.5f);
}

TEST(WheelSpin, RampsUpSlowsDownAndAlwaysReachesTheTarget) {
  // The starts cover a wheel at rest at zero, one partway round and one that has already made five
  // turns.
  for (float start : {0.0f, 157.5f, 1957.5f}) {
    const float target = WheelSpin::TargetAngle(start, 5, 8, 5);
    WheelSpin spin(start, target, 1800);
    float last = start;
    float fastest = 0;
    float fastestAt = 0;
    int frames = 0;
    // Step returns false once the spin is over. The limit of 3600 frames, a minute at 60 per
    // second, keeps a spin that never ends from hanging the test.
    while (spin.Step(1.0f / 60) && frames < 60 * 60) {
      // Measured in degrees per frame, as the difference from the angle of the frame before.
      const float speed = spin.angle() - last;
      EXPECT_GE(speed, 0) << "never turns back";
      if (speed > fastest) {
        fastest = speed;
        fastestAt = spin.angle();
      }
      last = spin.angle();
      ++frames;
    }
    EXPECT_FLOAT_EQ(spin.angle(), target) << start;
    EXPECT_LT(frames, 60 * 30) << "the wheel stops in well under half a minute";
    EXPECT_LT(fastestAt - start, (target - start) / 2) << "fastest early, slowing to the end";
  }
}

TEST(RouletteDraw, RandomDrawsAreUniformOverTheSlicesThatCanBeWon) {
  const GameContent t = Tables();
  const RouletteContent wheel = Wheel();
  SaveData save = t.initialPlayerData;
  Pick pick = CyclingPick{};
  auto odds = [&](int draws) {
    std::map<int32_t, int> count;
    for (int i = 0; i < draws; ++i)
      ++count[ChooseSlice(wheel, t.clubs, t.charactersData, save, -1, pick)];
    return count;
  };
  // Eight draws over eight open slices with a cycling pick land on each slice exactly once.
  std::map<int32_t, int> all = odds(8);
  EXPECT_EQ(all.size(), 8u);
  for (auto [slice, n] : all) EXPECT_EQ(n, 1) << slice;

  // The one club and one character left are already waiting in boxes: no box slices.
  save.clubBox = 1;
  save.charBox = 1;
  // Six slices remain, and 18 draws give each of them three.
  std::map<int32_t, int> some = odds(6 * 3);
  EXPECT_EQ(some.count(3), 0u);
  EXPECT_EQ(some.count(7), 0u);
  for (auto [slice, n] : some) EXPECT_EQ(n, 3) << slice;

  // A requested slice is used whatever it pays, clamped into the wheel.
  EXPECT_EQ(ChooseSlice(wheel, t.clubs, t.charactersData, save, 3, pick), 3);
  // The index 42 is past the end and becomes 7, the last slice, which is a club box that a random
  // draw would now leave out.
  EXPECT_EQ(ChooseSlice(wheel, t.clubs, t.charactersData, save, 42, pick), 7);

  // A wheel of nothing but boxes that cannot be won still stops somewhere.
  RouletteContent boxes;
  boxes.items = {R::CharBox, R::ClubBox};
  EXPECT_LT(ChooseSlice(boxes, t.clubs, t.charactersData, save, -1, pick), 2);
}

TEST(RouletteLever, ATicketIsSpentAndThePrizeSavedBeforeTheWheelTurns) {
  Economy e(Tables());
  const RouletteContent wheel = Wheel();
  e.save().trofys = 7;  // first ticket 2, then 5
  struct Case {
    int32_t slice;
    int32_t coins, diamonds, charBox, clubBox;
  };
  int32_t coins = e.save().totalCoins;
  int32_t diamonds = e.save().totalDiamonds;
  // Slice 3 pays a character box and slice 5 pays 100 diamonds. The two pulls cost 2 and 5, which
  // uses up all 7 trofys.
  for (Case c : {Case{3, 0, 0, 1, 0}, Case{5, 0, 100, 0, 0}}) {
    const LeverPull pull = PushLever(*e.gm, wheel, c.slice);
    ASSERT_EQ(pull.result, ChangeResult::kDone);
    coins += c.coins;
    diamonds += c.diamonds;
    EXPECT_EQ(e.save().totalCoins, coins);
    EXPECT_EQ(e.save().totalDiamonds, diamonds);
    EXPECT_EQ(e.Stored(), e.save()) << "saved before anything is shown";
  }
  EXPECT_EQ(e.save().charBox, 1);
  EXPECT_EQ(e.save().trofys, 0);
  EXPECT_EQ(e.save().ticketsUsed, 2);

  // No ticket left: no spin, nothing paid.
  const SaveData before = e.save();
  EXPECT_EQ(PushLever(*e.gm, wheel, 0).result, ChangeResult::kNotPossible);
  EXPECT_EQ(e.save(), before);

  // A spin whose save fails keeps the ticket.
  e.save().trofys = 5;
  e.prefs.failSaves = true;
  EXPECT_EQ(PushLever(*e.gm, wheel, 0).result, ChangeResult::kNotSaved);
  EXPECT_EQ(e.save().trofys, 5);
  EXPECT_EQ(e.save().totalCoins, coins);
}

TEST(RoulettePrizes, EachSlicePaysItsAmount) {
  // Wheel fills in only the slices, so the amounts checked here are the defaults of
  // RouletteContent.
  const RouletteContent w = Wheel();
  EXPECT_EQ(PrizeOf(w, R::Coin_1).coins, 400);
  EXPECT_EQ(PrizeOf(w, R::Coin_2).coins, 400);
  EXPECT_EQ(PrizeOf(w, R::Diamond_1).diamonds, 50);
  EXPECT_EQ(PrizeOf(w, R::Diamond_2).diamonds, 100);
  EXPECT_EQ(PrizeOf(w, R::CharBox).charBoxes, 1);
  EXPECT_EQ(PrizeOf(w, R::ClubBox).clubBoxes, 1);
  // A box slice pays its box and no money with it.
  EXPECT_EQ(PrizeOf(w, R::ClubBox).coins + PrizeOf(w, R::ClubBox).diamonds, 0);
}

}  // namespace
}  // namespace golf
