// bench_server: 64 concurrent clients on loopback against a golf-server in this process, each
// with its own account, connection and thread. First every client reads documents by path, then
// every client commits increments to its own ranking entry (through the access rules, as the
// game does). Prints reads/s, commits/s and their p50 and p99 latencies; with --pgbench, runs
// pgbench's select-only and read-write mixes with as many clients on the same PostgreSQL.
#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <regex>
#include <thread>
#include <vector>

#include "online/db/http_store.hpp"
#include "server/server.hpp"

namespace {

using namespace golf;
using namespace golf::db;
using Clock = std::chrono::steady_clock;

// Failed operations count towards perSecond and the latencies as well as errors, and all fields
// stay 0 when nothing ran.
struct Phase {
  double perSecond = 0;
  double p50Ms = 0;
  double p99Ms = 0;
  int errors = 0;
};

// Runs a closed loop: each client is a thread that starts its next operation when the previous one
// has returned. op is called from all threads at once with the client's index and that thread's
// own generator, so whatever it shares between clients must allow concurrent use.
template <class Op>
Phase Run(int clients, double seconds, const Op& op) {
  // Sized before the threads start and never resized while they run. Each thread appends to its
  // own inner vector, so no lock is needed; the merge waits for the joins.
  std::vector<std::vector<double>> latencies(static_cast<size_t>(clients));
  std::atomic<int> errors{0};
  std::atomic<bool> go{false};
  const auto deadline = [&] {
    return Clock::now() +
           std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  };
  // Written by the starting thread while the clients already exist, but they read it only after
  // seeing go. Setting it after go would be a data race.
  Clock::time_point end;
  std::vector<std::thread> threads;
  for (int c = 0; c < clients; ++c)
    threads.emplace_back([&, c] {
      // Seeding with the client's index gives the clients different sequences and repeats them
      // from run to run.
      std::mt19937 rng(static_cast<unsigned>(c));
      while (!go) std::this_thread::yield();
      // The time is checked between operations only, so one begun just before the end still runs
      // to completion.
      while (Clock::now() < end) {
        const auto t0 = Clock::now();
        if (!op(c, rng)) ++errors;
        latencies[static_cast<size_t>(c)].push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
      }
    });
  end = deadline();
  const auto start = Clock::now();
  go = true;
  for (auto& t : threads) t.join();
  // Taken after the joins, so the rate is divided by the real duration, including operations that
  // overran the deadline.
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  std::vector<double> all;
  for (auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
  std::sort(all.begin(), all.end());
  Phase p;
  p.errors = errors;
  // The percentile lookups below need at least one sample.
  if (all.empty()) return p;
  p.perSecond = static_cast<double>(all.size()) / elapsed;
  // Both percentiles are plain indices into the sorted samples: of 200 samples, p50 is the one at
  // index 100 and p99 the one at index 198.
  p.p50Ms = all[all.size() / 2];
  p.p99Ms = all[std::min(all.size() - 1, all.size() * 99 / 100)];
  return p;
}

// The transactions per second that pgbench reports, or 0.
double PgbenchTps(const std::string& args) {
  // With stderr discarded, a pgbench that is missing or cannot connect shows only as a result of
  // 0.
  const std::string cmd = "pgbench " + args + " 2>/dev/null";
  // popen passes the line to a shell, which splits the connection options given as one string.
  FILE* p = ::popen(cmd.c_str(), "r");
  if (p == nullptr) return 0;
  std::string out;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p) != nullptr) out += buf;
  ::pclose(p);
  std::smatch m;
  if (std::regex_search(out, m, std::regex(R"(tps = ([0-9.]+))"))) return std::stod(m[1]);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{"bench_server: golf-server under 64 concurrent clients"};
  std::string store, pgbenchDb;
  int clients = 64;
  double seconds = 5;
  int docs = 1000;
  cli.add_option("--store", store, "sqlite:FILE or postgresql://... (a scratch database)")
      ->required();
  cli.add_option("--clients", clients, "Concurrent clients")->capture_default_str();
  cli.add_option("--seconds", seconds, "Seconds per phase")->capture_default_str();
  cli.add_option("--pgbench", pgbenchDb,
                 "Also run pgbench against this database (connection options as pgbench takes "
                 "them, e.g. \"-h /tmp/pg -p 5432 -U golf bench\")");
  CLI11_PARSE(cli, argc, argv);

  // The process id keeps the key folders of simultaneous runs apart.
  const std::filesystem::path keys =
      std::filesystem::temp_directory_path() / ("bench-server-keys-" + std::to_string(::getpid()));
  server::ServerOptions o;
  o.store = store;
  o.keyDir = keys;
  o.threads = clients + 16;
  auto srv = server::Server::Open(o);
  if (!srv) {
    std::fprintf(stderr, "bench_server: %s\n", srv.error().message.c_str());
    return 1;
  }
  // Binding comes before the serving thread starts, because the clients' URL needs the port.
  const int port = srv.value()->Bind().value();
  std::thread serving([&] { srv.value()->Run(); });
  const std::string url = "http://127.0.0.1:" + std::to_string(port);
  std::string opKey;
  // The key is in the folder handed to the server as keyDir, so it can be read only once the
  // server has been opened.
  std::ifstream(keys / "operator.key") >> opKey;
  auto op = HttpStore::Open({url, {{}, {}, opKey}, 30}).value();

  // The documents read: player records of a realistic size.
  for (int base = 0; base < docs; base += 500) {
    // Seeds go in batches of up to 500 writes: 1000 documents make two commits, from bases 0 and
    // 500.
    CommitRequest seed;
    for (int i = base; i < std::min(docs, base + 500); ++i)
      seed.writes.push_back({Write::Kind::kSet,
                             "Users/bench" + std::to_string(i),
                             {{"AuthID", "-"},
                              {"Name", "Player " + std::to_string(i)},
                              {"SaveData", std::string(600, 's')},
                              {"LastSync", FieldValue::ServerTimestamp()}}});
    if (!op->Commit(seed)) return 1;
  }
  // One account, player record and ranking entry per client.
  std::vector<std::shared_ptr<HttpStore>> players;
  for (int c = 0; c < clients; ++c) {
    // Opened without credentials, since the account does not exist yet; the connection gets them
    // once CreateAccount has returned.
    auto p = HttpStore::Open({url, {}, 30}).value();
    auto made = p->CreateAccount();
    if (!made) return 1;
    p->SetCredentials({made.value().account, made.value().secret, {}});
    CommitRequest mine;
    mine.writes.push_back(
        {Write::Kind::kSet, "Users/c" + std::to_string(c), {{"AuthID", made.value().account}}});
    // The entry starts at 0 medals so that the timed commits update a document that already
    // exists.
    mine.writes.push_back({Write::Kind::kSet,
                           "Ranking/Global/List/bench/Users/c" + std::to_string(c),
                           {{"Medals", 0}}});
    if (!op->Commit(mine)) return 1;
    players.push_back(p);
  }

  // A missing document counts as an error too, not just a failed request. The pick includes both
  // ends, 0 to 999 for 1000 documents.
  const Phase reads = Run(clients, seconds, [&](int c, std::mt19937& rng) {
    std::uniform_int_distribution<int> pick(0, docs - 1);
    auto s = players[static_cast<size_t>(c)]->Get("Users/bench" + std::to_string(pick(rng)));
    return s.ok() && s.value().exists;
  });
  // No two clients write the same entry, so the commits do not compete for one document.
  const Phase commits = Run(clients, seconds, [&](int c, std::mt19937&) {
    CommitRequest inc;
    inc.writes.push_back({Write::Kind::kUpdate,
                          "Ranking/Global/List/bench/Users/c" + std::to_string(c),
                          {{"Medals", FieldValue::Increment(5)}}});
    return players[static_cast<size_t>(c)]->Commit(inc).ok();
  });
  // Stopping ends the serving thread's Run, without which the join would wait forever. The keys
  // are removed after that, and a failure to remove them is ignored.
  srv.value()->Stop();
  serving.join();
  std::error_code ec;
  std::filesystem::remove_all(keys, ec);

  std::printf("golf-server on %s, %d clients, %.0f s per phase\n",
              store.starts_with("sqlite:") ? "SQLite" : "PostgreSQL", clients, seconds);
  std::printf("  document reads  %10.0f /s  p50 %.2f ms  p99 %.2f ms  (%d errors)\n",
              reads.perSecond, reads.p50Ms, reads.p99Ms, reads.errors);
  std::printf("  commits         %10.0f /s  p50 %.2f ms  p99 %.2f ms  (%d errors)\n",
              commits.perSecond, commits.p50Ms, commits.p99Ms, commits.errors);
  if (!pgbenchDb.empty()) {
    const std::string c = std::to_string(clients);
    // Creates pgbench's tables at scale 10; this step reports no rate, so its result is dropped.
    PgbenchTps("-i -q -s 10 " + pgbenchDb);
    // pgbench takes whole seconds, so 2.5 is cut to 2.
    const double select = PgbenchTps("-S -n -c " + c + " -j 8 -T " +
                                     std::to_string(static_cast<int>(seconds)) + " " + pgbenchDb);
    const double rw = PgbenchTps("-n -c " + c + " -j 8 -T " +
                                 std::to_string(static_cast<int>(seconds)) + " " + pgbenchDb);
    std::printf("pgbench on the same PostgreSQL, %d clients\n", clients);
    std::printf("  select-only     %10.0f /s  -> reads at %.0f %% of it\n", select,
                select > 0 ? 100 * reads.perSecond / select : 0);
    std::printf("  read-write      %10.0f /s  -> commits at %.0f %% of it\n", rw,
                rw > 0 ? 100 * commits.perSecond / rw : 0);
  }
  // Any failed read or commit makes the exit code 1; the pgbench results have no influence on it.
  return reads.errors + commits.errors == 0 ? 0 : 1;
}
