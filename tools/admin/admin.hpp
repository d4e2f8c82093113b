#pragma once

#include <iosfwd>

namespace golf::admin {

// Runs golf-admin with its command line. Output goes to `out`, problems to `err`.
// Exit codes: 0 done, 1 the operation failed (no such document, the store cannot be opened),
// 2 a bad command line, path or value.
int Main(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace golf::admin
