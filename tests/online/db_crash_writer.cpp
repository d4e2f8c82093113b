// Commits forever, printing the number of each commit once the store has acknowledged it.
// The durability test kills it at random and checks that every printed commit survived.
//   db_crash_writer FILE FIRST
// Commit n writes, as one batch, "Log/<n>" and "Counter/c" = n.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "online/db/sqlite_store.hpp"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: db_crash_writer FILE FIRST\n");
    return 2;
  }
  auto store = golf::db::SqliteStore::Open(argv[1]);
  if (!store) {
    std::fprintf(stderr, "%s\n", store.error().ToString().c_str());
    return 1;
  }
  for (long n = std::atol(argv[2]);; ++n) {
    golf::db::CommitRequest c;
    c.writes.push_back({golf::db::Write::Kind::kSet, "Log/" + std::to_string(n), {{"n", n}}});
    c.writes.push_back({golf::db::Write::Kind::kSet, "Counter/c", {{"n", n}}});
    auto done = store.value()->Commit(c);
    if (!done) {
      std::fprintf(stderr, "%s\n", done.error().ToString().c_str());
      return 1;
    }
    std::printf("%ld\n", n);
    std::fflush(stdout);
  }
}
