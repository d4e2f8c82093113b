/*
 * Converts match references and ranked users to and from JSON text. Ranked users are written from
 * their own field list, while a match reference passes through a private twin whose date is text.
 */
#include "core/cloud_records.hpp"

namespace golf {
namespace {

// MatchRef as stored: the date as packed date text.
struct MatchRefText {
  std::string matchID;
  std::string userID;
  int32_t strokes = 0;
  std::string createdAt;

  static constexpr auto Fields() {
    using R = MatchRefText;
    using json_io::Field;
    return std::tuple{Field{"matchID", &R::matchID}, Field{"userID", &R::userID},
                      Field{"strokes", &R::strokes}, Field{"createdAt", &R::createdAt}};
  }
};

}  // namespace

std::string MatchRef::ToJson() const {
  // Strings and integers only: writing cannot fail.
  return *json_io::WriteText(MatchRefText{matchID, userID, strokes, PackDateText(createdAt)}).value;
}

ParseResult<MatchRef> MatchRef::FromJson(std::string_view text) {
  auto read = json_io::ReadText<MatchRefText>(text);
  if (!read) return ParseResult<MatchRef>::Fail(std::move(read.error));
  MatchRef r{read.value->matchID, read.value->userID, read.value->strokes, {}};
  // Empty date text is accepted and leaves createdAt at its default; text that does not unpack
  // fails the whole read.
  if (!read.value->createdAt.empty()) {
    auto date = UnpackDateText(read.value->createdAt);
    if (!date) return ParseResult<MatchRef>::Fail("createdAt: expected packed date text");
    r.createdAt = *date;
  }
  return ParseResult<MatchRef>::Ok(std::move(r));
}

// The result is used unchecked because the fields are just a string, integers and a boolean.
std::string UserPointsRequest::ToJson() const { return *json_io::WriteText(*this).value; }

ParseResult<UserPointsRequest> UserPointsRequest::FromJson(std::string_view text) {
  return json_io::ReadText<UserPointsRequest>(text);
}

}  // namespace golf
