#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace golf::db {

// What went wrong with a database operation. Every backend reports these same kinds, so game
// code can tell "the document is not there" from "the server is down".
enum class Code {
  kNotFound,            // the document (or a field read from it) does not exist
  kFailedPrecondition,  // a document read by a transaction changed before its commit
  kInvalidArgument,     // a bad path, field name, value, query or an oversized document
  kPermissionDenied,    // the access rules refuse the operation
  kUnavailable,         // the store cannot be reached or opened
  kDeadlineExceeded,    // the operation took longer than its time limit
};

// Stable text of a code: "not-found", "failed-precondition", ...
std::string_view CodeName(Code code);

struct Error {
  Code code = Code::kUnavailable;
  std::string message;

  // "<code>: <message>", the text a failed task carries.
  std::string ToString() const;
  // Reads the text back; a text that names no code is kUnavailable with the whole text.
  static Error Parse(std::string_view text);
};

Error NotFound(std::string message);
Error FailedPrecondition(std::string message);
Error InvalidArgument(std::string message);
Error PermissionDenied(std::string message);
Error Unavailable(std::string message);
Error DeadlineExceeded(std::string message);

// Thrown only inside database code and inside task coroutines, where the task machinery turns
// it into a failed task; it never crosses a subsystem as an exception.
class DbException : public std::runtime_error {
 public:
  explicit DbException(Error error)
      : std::runtime_error(error.ToString()), error_(std::move(error)) {}
  const Error& error() const { return error_; }

 private:
  Error error_;
};

// A value or the error that stands in for it.
template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::move(value)) {}      // NOLINT: implicit on purpose
  Result(Error error) : v_(std::move(error)) {}  // NOLINT: implicit on purpose

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() & {
    Check();
    return std::get<0>(v_);
  }
  const T& value() const& {
    Check();
    return std::get<0>(v_);
  }
  T&& value() && {
    Check();
    return std::get<0>(std::move(v_));
  }
  const Error& error() const { return std::get<1>(v_); }

 private:
  void Check() const {
    if (!ok()) throw DbException(error());
  }
  std::variant<T, Error> v_;
};

// For operations that give nothing back but may fail.
struct Done {};
using Status = Result<Done>;
inline Status Ok() { return Done{}; }

}  // namespace golf::db
