#pragma once

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "online/db/http_store.hpp"
#include "server/server.hpp"
#include "tests/online/store_fixture.hpp"

namespace golf::testing {

// Databases made for the test that runs now; dropped when it ends, so that a long run does not
// fill the disk.
inline std::vector<std::string>& TestDatabases() {
  static std::vector<std::string> names;
  return names;
}

class DropTestDatabases final : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo&) override {
    const char* base = std::getenv("GOLF_TEST_POSTGRES");
    if (base == nullptr || TestDatabases().empty()) return;
    PGconn* c = PQconnectdb(base);
    if (PQstatus(c) == CONNECTION_OK)
      for (const std::string& name : TestDatabases())
        PQclear(PQexec(c, ("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)").c_str()));
    PQfinish(c);
    TestDatabases().clear();
  }
};

inline const bool kDropsTestDatabases = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new DropTestDatabases);
  return true;
}();

// A fresh database on the test cluster, as a connection URI; none when there is no cluster.
// scripts/test sets GOLF_REQUIRE_POSTGRES=1, which turns a missing cluster into a failure.
inline std::optional<std::string> FreshPostgres() {
  const char* base = std::getenv("GOLF_TEST_POSTGRES");
  if (base == nullptr || *base == '\0') return std::nullopt;
  PGconn* c = PQconnectdb(base);
  if (PQstatus(c) != CONNECTION_OK) {
    ADD_FAILURE() << "cannot reach the test PostgreSQL: " << PQerrorMessage(c);
    PQfinish(c);
    return std::nullopt;
  }
  std::random_device rd;
  const std::string name = "golf_t_" + std::to_string(rd()) + std::to_string(rd());
  PGresult* r = PQexec(c, ("CREATE DATABASE " + name).c_str());
  const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
  if (!ok) ADD_FAILURE() << "cannot create a test database: " << PQerrorMessage(c);
  PQclear(r);
  PQfinish(c);
  if (!ok) return std::nullopt;
  TestDatabases().push_back(name);
  // GOLF_TEST_POSTGRES is postgresql://user@/postgres?host=...: name the new database instead.
  std::string url = base;
  const size_t at = url.find("/postgres");
  if (at == std::string::npos) {
    ADD_FAILURE() << "GOLF_TEST_POSTGRES must name the database \"postgres\"";
    return std::nullopt;
  }
  url.replace(at, 9, "/" + name);
  return url;
}

inline bool PostgresRequired() {
  const char* r = std::getenv("GOLF_REQUIRE_POSTGRES");
  return r != nullptr && std::string(r) == "1";
}

// Gives the URI of a fresh database or leaves the test: skipped where no cluster was set up,
// failed where scripts/test promised one.
#define GOLF_NEED_POSTGRES(var)                                                         \
  std::string var;                                                                      \
  if (auto url_ = ::golf::testing::FreshPostgres()) {                                   \
    var = *url_;                                                                        \
  } else if (::golf::testing::PostgresRequired()) {                                     \
    FAIL() << "GOLF_REQUIRE_POSTGRES=1 but GOLF_TEST_POSTGRES names no usable cluster"; \
  } else {                                                                              \
    GTEST_SKIP() << "no PostgreSQL cluster (GOLF_TEST_POSTGRES)";                       \
  }

// A golf-server inside the test process, on a free loopback port.
class LocalServer {
 public:
  // `clock`, when given, is the time the access rules judge ranking roll-overs by.
  explicit LocalServer(std::string store, std::filesystem::path keyDir = {},
                       size_t maxBodyBytes = 0, int port = 0,
                       std::function<db::Timestamp()> clock = {}) {
    server::ServerOptions o;
    o.port = port;
    o.clock = std::move(clock);
    o.store = std::move(store);
    o.keyDir = keyDir.empty() ? dir_.path() / "keys" : keyDir;
    o.threads = 32;
    if (maxBodyBytes != 0) o.maxBodyBytes = maxBodyBytes;
    keyDir_ = o.keyDir;
    auto s = server::Server::Open(o);
    if (!s) {
      ADD_FAILURE() << s.error().ToString();
      return;
    }
    server_ = std::move(s.value());
    auto bound = server_->Bind();
    if (!bound) {
      ADD_FAILURE() << bound.error().ToString();
      server_.reset();
      return;
    }
    url_ = "http://127.0.0.1:" + std::to_string(bound.value());
    port_ = bound.value();
    thread_ = std::thread([this] { server_->Run(); });
  }
  ~LocalServer() {
    if (server_) server_->Stop();
    if (thread_.joinable()) thread_.join();
  }
  bool ok() const { return server_ != nullptr; }
  const std::string& url() const { return url_; }
  int port() const { return port_; }
  server::Server& server() { return *server_; }
  const std::filesystem::path& keyDir() const { return keyDir_; }

  std::string OperatorKey() const {
    std::ifstream in(keyDir_ / "operator.key");
    std::string key;
    in >> key;
    return key;
  }
  // A store signed in as the operators.
  std::shared_ptr<db::HttpStore> Operator() const {
    auto s = db::HttpStore::Open({url_, {{}, {}, OperatorKey()}, 30});
    return s ? s.value() : nullptr;
  }
  // A store signed in as a new anonymous player.
  std::shared_ptr<db::HttpStore> NewPlayer(std::string* account = nullptr) const {
    auto s = db::HttpStore::Open({url_, {}, 30});
    if (!s) return nullptr;
    auto made = s.value()->CreateAccount();
    EXPECT_TRUE(made) << (made ? "" : made.error().ToString());
    if (!made) return nullptr;
    s.value()->SetCredentials({made.value().account, made.value().secret, {}});
    if (account != nullptr) *account = made.value().account;
    return s.value();
  }

 private:
  TempDir dir_;
  std::filesystem::path keyDir_;
  std::unique_ptr<server::Server> server_;
  std::thread thread_;
  std::string url_;
  int port_ = 0;
};

}  // namespace golf::testing
