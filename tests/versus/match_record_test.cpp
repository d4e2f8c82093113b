// The match record's text form, its numbers and its checks.
#include <gtest/gtest.h>

#include "core/match_tracking_data.hpp"

namespace golf::testing {
namespace {

// A valid record with one position, one hit and one cannon event in order of time; the tests below
// reach them as states[0] to states[2]. The stroke count agrees with the single hit.
MatchTrackingData Sample() {
  MatchTrackingData m;
  m.id = "AAAAAAAAAAAAAAAAAAAAAA";
  m.levelId = "4cD94YFSQJq2aGnCtVF3MQ";
  m.duration = "6.580";
  m.avatar = 3;
  m.clubId = 2;
  // Beyond 2^53, where a double can no longer hold every whole number; the text keeps it as a bare
  // integer, unlike the quoted coordinates.
  m.datePlayedTick = 638400000000000000;
  m.RegisterPlay(MatchChangeData::Position({4.5f, 3.5f}, true, 0));
  // These numbers need rounding: -2.404 becomes "-2.40" and 0.0049 becomes "0.00", with two
  // decimals for places and speeds and three for times.
  m.RegisterPlay(MatchChangeData::Hit({4.5f, 3.5f}, {-2.404f, 0.0049f}, 2.1));
  m.RegisterPlay(MatchChangeData::Cannon({7.25f, 9.5f}, {0, 12}, 4.0004));
  m.strokes = 1;
  return m;
}

TEST(MatchRecord, TextIsCompactInFieldOrderWithFixedPointNumbers) {
  // The whole text is compared, so field order, quoting and spacing all count. A position event
  // has empty velocities, not zeros.
  EXPECT_EQ(
      Sample().ToJson(),
      R"({"id":"AAAAAAAAAAAAAAAAAAAAAA","levelId":"4cD94YFSQJq2aGnCtVF3MQ","duration":"6.580",)"
      R"("avatar":3,"clubId":2,"datePlayedTick":638400000000000000,"states":[)"
      R"({"posiX":"4.50","posiY":"3.50","velX":"","velY":"","playTime":"0.000","stopBall":true,"changeType":0},)"
      R"({"posiX":"4.50","posiY":"3.50","velX":"-2.40","velY":"0.00","playTime":"2.100","stopBall":false,"changeType":1},)"
      R"({"posiX":"7.25","posiY":"9.50","velX":"0.00","velY":"12.00","playTime":"4.000","stopBall":false,"changeType":3}],)"
      R"("strokes":1})");
}

TEST(MatchRecord, RoundTripsAndReadsItsEventsBack) {
  const MatchTrackingData m = Sample();
  auto back = MatchTrackingData::FromJson(m.ToJson());
  ASSERT_TRUE(back) << back.error;
  // Equality holds although -2.404 was rounded, because an event stores its numbers as text from
  // the moment it is made; writing the record loses nothing more.
  EXPECT_EQ(*back.value, m);
  EXPECT_EQ(back.value->ToJson(), m.ToJson());
  // The cannon event also carries a velocity but is no stroke.
  EXPECT_EQ(CountHits(*back.value), 1);
  const auto hit = ReadMatchEvent(back.value->states[1]);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->type, MatchChangeType::BallHit);
  EXPECT_FLOAT_EQ(hit->velocity.x, -2.40f);
  EXPECT_DOUBLE_EQ(hit->time, 2.1);
}

TEST(MatchRecord, FixedPointIsCorrectlyRoundedAndNeverNegativeZero) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  };
  // -0.004 rounds to zero and drops its sign, while -0.005 is stored as a double slightly further
  // from zero and so rounds to -0.01.
  for (const Case& c :
       {Case{0, 2, "0.00"}, Case{-0.004, 2, "0.00"}, Case{-0.005, 2, "-0.01"},
        Case{2.675, 2, "2.67"},  // 2.675 is 2.67499999... as a double
        Case{1e-9, 3, "0.000"}, Case{123456.5, 3, "123456.500"}, Case{-7.0006, 3, "-7.001"}}) {
    EXPECT_EQ(FormatFixed(c.value, c.decimals), c.text) << c.value;
  }
}

TEST(MatchRecord, OnlyPlainNumbersAreRead) {
  for (const char* good : {"0", "-1.25", "3.", "1e3", "-0.00"})
    EXPECT_TRUE(ParseInvariant(good).has_value()) << good;
  // The whole text must be a number with a point for decimals; a leading space or plus sign is
  // enough to refuse it.
  for (const char* bad : {"", "1,5", "1 000", "inf", "nan", "+1", "0x10", "1.2.3", " 1", "-"})
    EXPECT_FALSE(ParseInvariant(bad).has_value()) << bad;
}

TEST(MatchRecord, BrokenRecordsAreRefusedNamingTheField) {
  struct Case {
    const char* what;
    std::function<void(MatchTrackingData&)> spoil;
    const char* problem;
  };
  const std::vector<Case> cases = {
      {"comma", [](MatchTrackingData& m) { m.states[1].velX = "1,5"; }, "states[1].velX"},
      {"empty position", [](MatchTrackingData& m) { m.states[0].posiY = ""; }, "states[0].posiY"},
      {"hit without velocity", [](MatchTrackingData& m) { m.states[1].velY = ""; },
       "states[1].velY"},
      {"bad time", [](MatchTrackingData& m) { m.states[2].playTime = "soon"; },
       "states[2].playTime"},
  };
  for (const Case& c : cases) {
    // Each case spoils a fresh copy, so only one field is wrong at a time and the first problem
    // must name it.
    MatchTrackingData m = Sample();
    c.spoil(m);
    const std::vector<std::string> problems = MatchProblems(m);
    ASSERT_FALSE(problems.empty()) << c.what;
    EXPECT_NE(problems[0].find(c.problem), std::string::npos) << c.what << ": " << problems[0];
  }
  EXPECT_TRUE(MatchProblems(Sample()).empty());
  // Text of the wrong shape or with a field of the wrong type already fails while reading, before
  // MatchProblems could look at it.
  for (const char* text : {"", "[]", R"({"id": 5})", R"({"states": [{"changeType": "x"}]})"})
    EXPECT_FALSE(MatchTrackingData::FromJson(text)) << text;
}

}  // namespace
}  // namespace golf::testing
