#pragma once

// golf-admin's ranking verbs, over any store: the embedded file or a server's.

#include <iosfwd>

#include "online/db/store.hpp"

namespace golf::admin {

// Prints the running period, its groups (daily) and its standings, best first. Exit codes as the
// tool's.
int RankingShow(db::Store& store, bool global, std::ostream& out, std::ostream& err);

}  // namespace golf::admin
