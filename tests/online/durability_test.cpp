// A process killed with SIGKILL in the middle of its commits loses none that it had been told
// were done, and leaves no commit half applied.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include "tests/online/store_fixture.hpp"

extern char** environ;

namespace golf::testing {
namespace {

struct Writer {
  pid_t pid = -1;
  int out = -1;  // the writer's stdout
};

Writer Spawn(const std::filesystem::path& file, long first) {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  const std::string program = std::string(GOLF_TEST_BIN_DIR) + "/db_crash_writer";
  std::string path = file.string(), start = std::to_string(first);
  char* argv[] = {const_cast<char*>(program.c_str()), path.data(), start.data(), nullptr};
  Writer w;
  EXPECT_EQ(posix_spawn(&w.pid, program.c_str(), &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  w.out = fds[0];
  return w;
}

// Reads whole lines until `wanted` acknowledgements came (or the pipe closed); returns the last.
long ReadAcks(int fd, std::string& pending, long wanted, long last) {
  char buf[4096];
  long seen = 0;
  while (wanted < 0 || seen < wanted) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    pending.append(buf, static_cast<size_t>(n));
    size_t nl;
    while ((nl = pending.find('\n')) != std::string::npos) {
      last = std::stol(pending.substr(0, nl));
      pending.erase(0, nl + 1);
      ++seen;
    }
  }
  return last;
}

TEST(StoreDurability, AKilledWriterLosesNoAcknowledgedCommit) {
  StoreDir dir;
  ASSERT_TRUE(dir.Open());
  std::mt19937 random(12345);
  long next = 1;
  constexpr int kKills = 12;
  for (int round = 0; round < kKills; ++round) {
    Writer w = Spawn(dir.file, next);
    ASSERT_GT(w.pid, 0);
    std::string pending;
    // Let it get going, then kill it mid-stream at a random point.
    long acked = ReadAcks(w.out, pending, 3 + static_cast<long>(random() % 40), next - 1);
    kill(w.pid, SIGKILL);
    int status = 0;
    waitpid(w.pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round << ": the writer stopped by itself";
    acked = ReadAcks(w.out, pending, -1, acked);  // lines it printed before it died
    close(w.out);
    ASSERT_GE(acked, next) << "round " << round << ": nothing was acknowledged";

    auto store = dir.Open();
    ASSERT_TRUE(store);
    const db::Snapshot counter = Read(*store, "Counter/c");
    ASSERT_TRUE(counter.exists);
    const long last = static_cast<long>(counter.Integer("n"));
    EXPECT_GE(last, acked) << "round " << round << ": an acknowledged commit was lost";
    // Both documents of each commit are there, or neither.
    EXPECT_TRUE(Read(*store, "Log/" + std::to_string(last)).exists) << "round " << round;
    EXPECT_TRUE(Read(*store, "Log/" + std::to_string(acked)).exists) << "round " << round;
    EXPECT_FALSE(Read(*store, "Log/" + std::to_string(last + 1)).exists) << "round " << round;
    next = last + 1;
  }
  auto store = dir.Open();
  db::Query all;
  all.collection = "Log";
  EXPECT_EQ(static_cast<long>(store->RunQuery(all).value().size()), next - 1)
      << "no commit is missing from the log";
}

}  // namespace
}  // namespace golf::testing
