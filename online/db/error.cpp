/*
 * Converts errors to the text a failed task carries and back again. One table of names serves both
 * directions, so a text written by ToString is read by Parse as the same code and message.
 */
#include "online/db/error.hpp"

#include <array>

namespace golf::db {
namespace {

constexpr std::array<std::pair<Code, std::string_view>, 6> kNames{{
    {Code::kNotFound, "not-found"},
    {Code::kFailedPrecondition, "failed-precondition"},
    {Code::kInvalidArgument, "invalid-argument"},
    {Code::kPermissionDenied, "permission-denied"},
    {Code::kUnavailable, "unavailable"},
    {Code::kDeadlineExceeded, "deadline-exceeded"},
}};

}  // namespace

std::string_view CodeName(Code code) {
  for (const auto& [c, name] : kNames)
    if (c == code) return name;
  // Reached only for a value outside the table.
  return "unavailable";
}

std::string Error::ToString() const { return std::string(CodeName(code)) + ": " + message; }

// Splits at the first ": " only, so the message may hold more of them. "not-found: no document at
// a/b" gives kNotFound with "no document at a/b"; "disk: full" starts with no known name and is
// kept whole as kUnavailable.
Error Error::Parse(std::string_view text) {
  const size_t colon = text.find(": ");
  if (colon != std::string_view::npos) {
    const std::string_view head = text.substr(0, colon);
    for (const auto& [c, name] : kNames)
      if (head == name) return {c, std::string(text.substr(colon + 2))};
  }
  return {Code::kUnavailable, std::string(text)};
}

Error NotFound(std::string message) { return {Code::kNotFound, std::move(message)}; }
Error FailedPrecondition(std::string message) {
  return {Code::kFailedPrecondition, std::move(message)};
}
Error InvalidArgument(std::string message) { return {Code::kInvalidArgument, std::move(message)}; }
Error PermissionDenied(std::string message) {
  return {Code::kPermissionDenied, std::move(message)};
}
Error Unavailable(std::string message) { return {Code::kUnavailable, std::move(message)}; }
Error DeadlineExceeded(std::string message) {
  return {Code::kDeadlineExceeded, std::move(message)};
}

}  // namespace golf::db
