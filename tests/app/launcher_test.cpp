/*
 * Runs the launcher's entry point inside the test process and checks its exit code and error
 * output. Launch turns a list of arguments into argv and returns both results as an Outcome.
 * Settings that are refused must give code 2 and a message quoting the value; accepted ones run
 * two headless frames and give 0.
 */
#include "app/launcher.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_app.hpp"

namespace golf {
namespace {

struct Outcome {
  int code = 0;
  std::string errors;
};

// The list is taken by value because argv points into its strings: the program name goes in first,
// and nothing may be added once the pointers are gathered.
Outcome Launch(std::vector<std::string> args) {
  args.insert(args.begin(), "golf");
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  ::testing::internal::CaptureStderr();
  Outcome run;
  run.code = RunMain(static_cast<int>(argv.size()), argv.data());
  run.errors = ::testing::internal::GetCapturedStderr();
  return run;
}

TEST(Launcher, RefusesSeedsItCannotUseWithExitTwo) {
  // 18446744073709551616 is 2^64, one above the largest seed. The others show that signs, spaces,
  // fractions, hex and empty text are refused, not partly read.
  for (const char* seed : {"-1", "abc", "1.5", "18446744073709551616", " 7", "0x10", "+3", ""}) {
    const Outcome run = Launch({"--headless", "--frames", "1", "--seed", seed});
    EXPECT_EQ(run.code, 2) << seed;
    EXPECT_NE(run.errors.find("--seed takes a whole number from 0 to 18446744073709551615 (got '" +
                              std::string(seed) + "')"),
              std::string::npos)
        << run.errors;
  }
}

TEST(Launcher, RefusesDatabasesItCannotReachWithExitTwo) {
  struct Bad {
    const char* db;
    const char* reason;
  };
  const Bad bad[] = {
      {"sqlite", "takes embedded or http://host:port"},
      {"https://example.org:443", "takes embedded or http://host:port"},
      {"http://localhost", "needs a port"},
      {"http://[::1]", "needs a port"},
      {"http://localhost:0", "port from 1 to 65535"},
      {"http://localhost:65536", "port from 1 to 65535"},
      {"http://localhost:80a", "port from 1 to 65535"},
      {"http://localhost:", "port from 1 to 65535"},
      {"http://:8080", "needs a host"},
      {"http://a b:8080", "needs a host"},
      {"http://host/path:8080", "needs a host"},
      {"http://[zz]:8080", "needs a host"},
  };
  for (const Bad& b : bad) {
    const Outcome run = Launch({"--headless", "--frames", "1", "--db", b.db});
    EXPECT_EQ(run.code, 2) << b.db;
    EXPECT_NE(run.errors.find(b.reason), std::string::npos) << b.db << ": " << run.errors;
    EXPECT_NE(run.errors.find(std::string("(got '") + b.db + "')"), std::string::npos)
        << run.errors;
  }
}

TEST(Launcher, TakesTheLargestSeedAndAServerAddress) {
  testing::TempDir dir;
  // Covers a bracketed host, a slash after the port and the highest port, 65535.
  for (const char* db : {"embedded", "http://[::1]:8080/", "http://golf-server.local:65535"}) {
    const Outcome run = Launch({"--headless", "--frames", "2", "--data-dir", dir.path().string(),
                                "--seed", "18446744073709551615", "--db", db});
    EXPECT_EQ(run.code, 0) << db << ": " << run.errors;
  }
}

}  // namespace
}  // namespace golf
