// The records that carry documents: their JSON forms and how they read documents.
#include <gtest/gtest.h>

#include "online/db/error.hpp"
#include "online/records.hpp"

namespace golf::testing {
namespace {

using db::Value;

// Builds a snapshot of a document that exists, without a store. `exists` is set by hand because
// nothing has been read.
db::Snapshot Doc(std::string path, db::Fields fields) {
  db::Snapshot s;
  s.path = std::move(path);
  s.exists = true;
  s.fields = std::move(fields);
  return s;
}

TEST(OnlineRecords, MatchRefsRoundTripThroughTheirText) {
  const MatchRef ref{"m1", "u1", 4, DateTime(std::chrono::seconds(1704585600))};
  const std::string text = ref.ToJson();
  // Fixes the exact text, including key order. The time is written as a quoted number, so
  // "yesterday" below has the right JSON type and is still refused.
  EXPECT_EQ(text,
            R"({"matchID":"m1","userID":"u1","strokes":4,"createdAt":"5250087842427387904"})");
  auto back = MatchRef::FromJson(text);
  ASSERT_TRUE(back) << back.error;
  EXPECT_EQ(*back.value, ref);
  EXPECT_FALSE(MatchRef::FromJson(R"({"createdAt":"yesterday"})"));
  EXPECT_FALSE(MatchRef::FromJson(R"({"strokes":"four"})"));
}

TEST(OnlineRecords, RankedUsersRoundTripThroughTheirText) {
  // The numbers 12, 3, 1 and 7 all differ, so two fields swapped in writing or reading would break
  // the comparison.
  const UserPointsRequest user{"Ana", 12, 3, true, 1, 7};
  auto back = UserPointsRequest::FromJson(user.ToJson());
  ASSERT_TRUE(back) << back.error;
  EXPECT_EQ(*back.value, user);
}

TEST(OnlineRecords, DocumentsAreReadFieldByFieldAndRefuseWhatDoesNotFit) {
  const auto when = db::Timestamp(std::chrono::seconds(1704585600));
  const MatchRef ref = MatchRefFromDocument(
      Doc("Levels/L1/Matches/m1",
          {{"MatchID", "m1"}, {"UserID", "u1"}, {"Strokes", 3}, {"CreatedAt", when}}));
  EXPECT_EQ(ref, (MatchRef{"m1", "u1", 3, ToDateTime(when)}));

  // Medals, avatar and club come from the document, while the 5 is the call's last argument. The
  // negative medal count must come through unchanged.
  const UserPointsRequest mine =
      UserPointsFromDocument(Doc("Ranking/Global/List/p/Users/u1",
                                 {{"UserName", "Ana"}, {"Medals", -2}, {"Avatar", 1}, {"Club", 4}}),
                             "u1", 5);
  EXPECT_EQ(mine, (UserPointsRequest{"Ana", -2, 1, true, 5, 4}));

  // A complete document that reads well. Each case below spoils one field of a copy, so a throw
  // can be traced to that field.
  const db::Fields good = {
      {"MatchID", "m1"}, {"UserID", "u1"}, {"Strokes", 3}, {"CreatedAt", when}};
  struct Case {
    const char* field;
    Value value;
  };
  // 2 to the power of 40 is an integer but exceeds 32 bits; the others have the wrong type or hold
  // an empty value.
  const Case bad[] = {
      {"Strokes", int64_t{1} << 40}, {"Strokes", "3"}, {"CreatedAt", 5}, {"MatchID", Value()}};
  for (const Case& c : bad) {
    db::Fields fields = good;
    // The key is already present, so a plain `insert` would keep the good value and nothing would
    // throw.
    fields.insert_or_assign(c.field, c.value);
    EXPECT_THROW(MatchRefFromDocument(Doc("Levels/L/Matches/m", fields)), db::DbException)
        << c.field;
  }
  // An absent field is a separate case from the empty value tried above.
  db::Fields missing = good;
  missing.erase("UserID");
  EXPECT_THROW(MatchRefFromDocument(Doc("Levels/L/Matches/m", missing)), db::DbException);
}

}  // namespace
}  // namespace golf::testing
