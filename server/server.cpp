/*
 * Answers the game's database requests over HTTP. Open loads the keys, opens the document and
 * analytics stores and registers the routes; the owner then calls Bind, and Run serves until Stop.
 * Most routes follow one path: check the bearer token, parse and validate the input, apply the
 * access rules, call the store, send JSON. Commits and long-polls meet in generation_, a counter
 * guarded by mutex_: Wake raises it after a commit, and a waiting listener that sees it move reads
 * its documents again.
 */
#include "server/server.hpp"

#include <httplib.h>

#include <chrono>
#include <ctime>
#include <nlohmann/json.hpp>

#include "online/db/commit.hpp"
#include "online/db/ids.hpp"
#include "online/db/json_values.hpp"
#include "online/db/path.hpp"
#include "online/db/sqlite_store.hpp"
#include "online/db/wire.hpp"
#include "server/analytics_routes.hpp"
#include "server/http_server.hpp"
#include "server/postgres_store.hpp"
#include "server/rules.hpp"

namespace golf::server {
namespace {

using Json = nlohmann::json;
using namespace golf::db;

constexpr size_t kAccountIdLength = 28;
constexpr size_t kSecretLength = 43;  // 256 bits
// Caps the wait a client may ask for, since a waiting long-poll occupies a worker thread all that
// time.
constexpr double kMaxListenSeconds = 30;
// Each pass of a long-poll reads every watched document. At the SQLite re-check of 1 second, a
// 30-second wait on 100 documents makes about 31 passes, or 3,100 reads, before counting any
// wake-ups.
constexpr size_t kMaxWatched = 100;
// Listeners re-read now and then even without a wake-up: another process may write a SQLite
// file, and a notification may be lost while PostgreSQL's listening connection is re-made
// (which wakes every listener anyway, so there the re-read is only a safety net).
constexpr double kSqliteRecheckSeconds = 1.0;
constexpr double kPostgresRecheckSeconds = 10.0;

Timestamp SystemNow() {
  return std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
}

int64_t NowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::string HttpDate() {
  // The names come from fixed English tables because strftime's would follow the process locale.
  // gmtime_r fills the caller's own tm, so worker threads share no buffer. tm_wday and tm_mon
  // count from 0 and index the tables directly, while tm_year counts from 1900.
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&t, &tm);
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[tm.tm_wday],
                tm.tm_mday, kMonths[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min,
                tm.tm_sec);
  return buf;
}

// Messages may quote a request's invalid UTF-8: it goes out replaced, never as a failure.
template <class J>
std::string Dump(const J& j) {
  // An indent of -1 gives compact output. The library's default error handler would throw on
  // invalid UTF-8, and that would turn an ordinary answer into a 500.
  return j.dump(-1, ' ', false, J::error_handler_t::replace);
}
void Send(httplib::Response& res, int status, const Json& body) {
  res.status = status;
  res.set_content(Dump(body), "application/json");
}
// ordered_json keeps keys in insertion order, where plain Json sorts them by name.
void SendOrdered(httplib::Response& res, const nlohmann::ordered_json& body) {
  res.status = 200;
  res.set_content(Dump(body), "application/json");
}
// A status of 0 means the one that belongs to the error's code. Callers pass their own where HTTP
// needs a finer answer, such as 401 for a failed sign-in.
void SendError(httplib::Response& res, const Error& e, int status = 0) {
  res.status = status != 0 ? status : HttpStatusOf(e.code);
  res.set_content(Dump(ErrorToJson(e)), "application/json");
}

// Parsing runs with exceptions off, so malformed text comes back as a discarded value and becomes
// an InvalidArgument rather than reaching the exception handler. Any JSON type passes, a bare
// number or an array included; the routes check the shape themselves.
Result<Json> Body(const httplib::Request& req) {
  Json j = Json::parse(req.body, nullptr, false);
  if (j.is_discarded()) return InvalidArgument("the request body is not JSON");
  return j;
}

}  // namespace

// onCommit is used by PostgreSQL alone. The SQLite branch drops it, so there a listener learns of
// another process's write through the timed re-read.
Result<std::shared_ptr<Store>> OpenStore(const std::string& spec, std::function<void()> onCommit) {
  if (spec.starts_with("sqlite:")) {
    // 7 is the length of "sqlite:", so "sqlite:/tmp/g.db" opens "/tmp/g.db".
    const std::string file = spec.substr(7);
    if (file.empty()) return InvalidArgument("--store sqlite:FILE names no file");
    auto s = SqliteStore::Open(file);
    if (!s) return s.error();
    return std::shared_ptr<Store>(std::move(s.value()));
  }
  if (spec.starts_with("postgresql://") || spec.starts_with("postgres://")) {
    auto s = PostgresStore::Open(spec);
    if (!s) return s.error();
    if (onCommit) s.value()->OnCommit(std::move(onCommit));
    return std::shared_ptr<Store>(std::move(s.value()));
  }
  return InvalidArgument("--store takes sqlite:FILE or postgresql://... (got '" + spec + "')");
}

Server::Server(ServerOptions options, Keys keys)
    : options_(std::move(options)), keys_(std::move(keys)) {}

// The server keeps no handle on the thread that is in Run, so the owner has to join that thread
// before the object goes.
Server::~Server() { Stop(); }

// Every early return destroys a partly built server, which is why Stop tests http_ before using
// it.
Result<std::unique_ptr<Server>> Server::Open(ServerOptions options) {
  auto keys = Keys::Load(options.keyDir.empty() ? DefaultKeyDir() : options.keyDir);
  if (!keys) return keys.error();
  // Options are moved into the server here, so the lines below read them through self->options_.
  // The object sits on the heap before the store opens because the commit callback keeps its
  // address, and that callback touches just the mutex, the counter and the condition variable,
  // which exist by then.
  std::unique_ptr<Server> server(new Server(std::move(options), std::move(keys.value())));
  Server* self = server.get();
  auto store = OpenStore(self->options_.store, [self] { self->Wake(); });
  if (!store) return store.error();
  server->store_ = std::move(store.value());
  auto analytics = AnalyticsStore::Open(self->options_.store);
  if (!analytics) return analytics.error();
  server->analytics_ = std::move(analytics.value());
  // PostgreSQL reports commits by notification and can re-read rarely; any other store gets the
  // short interval.
  server->recheckSeconds_ = dynamic_cast<PostgresStore*>(server->store_.get()) != nullptr
                                ? kPostgresRecheckSeconds
                                : kSqliteRecheckSeconds;
  server->http_ = std::make_unique<HttpServer>();
  // Comes last because Routes dereferences both http_ and analytics_.
  server->Routes();
  return server;
}

void Server::Wake() {
  {
    // The counter changes under the mutex, so a listener cannot test it and then fall asleep just
    // as it moves. The notify follows the unlock, so woken threads do not run straight into a held
    // lock.
    std::lock_guard lock(mutex_);
    ++generation_;
  }
  changed_.notify_all();
}

// An injected clock moves just the time given to CheckCommit. Tokens are issued and checked by
// NowSeconds, the system clock.
Timestamp Server::Clock() const { return options_.clock ? options_.clock() : SystemNow(); }

bool Server::Stopping() {
  std::lock_guard lock(mutex_);
  return stopping_;
}

int64_t Server::Generation() {
  std::lock_guard lock(mutex_);
  return generation_;
}

// The predicate is tested before sleeping, so a stale `seen` returns at once: with 7 seen and the
// counter already at 8 there is no wait. Timeout, commit and stop all look alike to the caller,
// which must read the documents again to tell them apart.
void Server::WaitForCommit(int64_t seen, double seconds) {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, std::chrono::duration<double>(seconds),
                    [&] { return generation_ != seen || stopping_; });
}

// Must succeed before Run, which serves on the socket bound here.
Result<int> Server::Bind() {
  if (options_.port == 0) {
    const int port = http_->bind_to_any_port(options_.listen);
    if (port <= 0) return Unavailable("cannot listen on " + options_.listen);
    return port;
  }
  if (!http_->bind_to_port(options_.listen, options_.port))
    return Unavailable("cannot listen on " + options_.listen + ":" + std::to_string(options_.port));
  return options_.port;
}

bool Server::Run() { return http_->listen_after_bind(); }

void Server::Stop() {
  {
    // The flag is set before the notify so that a long-poll that wakes finds it and answers
    // instead of waiting again. Stop may run twice, once from the owner and once from the
    // destructor.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (http_) {
    http_->Interrupt();
    http_->stop();
  }
}

// Handlers outlive this call, so they take authorize and the other locals by copy; capturing those
// by reference would leave them dangling.
void Server::Routes() {
  httplib::Server& h = *http_;
  const int threads = options_.threads;
  // httplib calls this factory when it starts to listen and owns the pool it returns.
  h.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
  h.set_payload_max_length(options_.maxBodyBytes);
  h.set_keep_alive_max_count(100000);
  // Headers and body go out in separate writes: without this, Nagle and delayed ACKs add 40 ms.
  h.set_tcp_nodelay(true);
  h.set_read_timeout(60, 0);
  h.set_write_timeout(60, 0);
  // Answers carry tokens, secrets and live document versions, so no cache on the way may keep
  // them.
  h.set_default_headers({{"Cache-Control", "no-store"}});
  const size_t maxBody = options_.maxBodyBytes;
  // Failures httplib answers itself (an oversized body, an unknown route) get a typed body.
  h.set_error_handler([maxBody](const httplib::Request&, httplib::Response& res) {
    // httplib also comes here for error answers the routes sent themselves; those have a body
    // already and keep it.
    if (!res.body.empty()) return;
    if (res.status == 413)
      SendError(res,
                InvalidArgument("the request body is over " + std::to_string(maxBody) + " bytes"),
                413);
    else if (res.status == 404)
      SendError(res, NotFound("no such route"), 404);
    else
      SendError(res, InvalidArgument("HTTP " + std::to_string(res.status)), res.status);
  });
  h.set_exception_handler(
      [](const httplib::Request&, httplib::Response& res, std::exception_ptr ep) {
        std::string what = "internal error";
        // Rethrowing is the way to get at the exception's message. Something thrown that is no
        // std::exception keeps the general text.
        try {
          std::rethrow_exception(ep);
        } catch (const std::exception& e) {
          what = e.what();
        } catch (...) {
        }
        SendError(res, Unavailable(what), 500);
      });

  // Who asks: the bearer token's caller, or a 401 with the reason.
  auto authorize = [this](const httplib::Request& req,
                          httplib::Response& res) -> std::optional<Caller> {
    // A missing header reads as an empty string and fails the prefix test below, so it needs no
    // case of its own.
    const std::string header = req.get_header_value("Authorization");
    constexpr std::string_view kBearer = "Bearer ";
    if (!header.starts_with(kBearer)) {
      SendError(res, PermissionDenied("this request needs a token (Authorization: Bearer ...)"),
                401);
      return std::nullopt;
    }
    const std::string_view token = std::string_view(header).substr(kBearer.size());
    const int64_t now = NowSeconds();
    // A worker thread serves one connection at a time, and a client sends the same token until
    // it expires: the last token this thread verified skips its decoding and MAC check.
    thread_local const Keys* lastKeys = nullptr;
    thread_local std::string lastToken;
    thread_local Caller lastCaller;
    // The key address is compared too, because thread_local variables are shared by every Server
    // in the process and another one may hold other keys. Expiry is tested on each request: with
    // expiresAt 1000, second 999 is served from here and second 1000 goes to VerifyToken.
    if (lastKeys == &keys_ && token == lastToken && now < lastCaller.expiresAt) return lastCaller;
    auto caller = keys_.VerifyToken(token, now);
    if (!caller) {
      SendError(res, caller.error(), 401);
      return std::nullopt;
    }
    // Only a verified token is remembered; a refused one leaves the earlier entry in place.
    lastKeys = &keys_;
    lastToken = token;
    lastCaller = caller.value();
    return caller.value();
  };

  // httplib answers HEAD through the GET route, without the body.
  h.Get("/", [](const httplib::Request&, httplib::Response& res) {
    // Takes no token and reads no store, so it answers even while the database is unreachable.
    res.status = 200;
    res.set_header("Date", HttpDate());
  });

  // Needs no token, as a new device has none yet. The document keeps just the secret's hash, so
  // this answer is the one time the secret is given out and the client has to store it.
  h.Post("/v1/accounts", [this](const httplib::Request&, httplib::Response& res) {
    const std::string account = RandomUrlSafe(kAccountIdLength);
    const std::string secret = RandomUrlSafe(kSecretLength);
    CommitRequest c;
    c.writes.push_back({Write::Kind::kSet,
                        std::string(kAccounts) + "/" + account,
                        {{"SecretHash", keys_.HashSecret(secret)},
                         {"Developer", false},
                         {"CreatedAt", FieldValue::ServerTimestamp()}}});
    // Never created twice: an id that exists already is a collision, not a sign-in.
    c.preconditions.push_back({c.writes[0].path, 0});
    // A colliding id comes back as the store's error; there is no second try under a fresh id.
    auto done = store_->Commit(c);
    if (!done) return SendError(res, done.error());
    Send(res, 200, {{"account", account}, {"secret", secret}});
  });

  h.Post("/v1/token", [this](const httplib::Request& req, httplib::Response& res) {
    auto body = Body(req);
    if (!body) return SendError(res, body.error());
    const Json& j = body.value();
    Caller caller;
    // contains comes before [] because indexing a const Json by a missing key is undefined. It is
    // false for a body that is no object, which therefore ends in the InvalidArgument below. An
    // operator key wins when the body also holds an account.
    if (j.contains("operatorKey") && j["operatorKey"].is_string()) {
      if (!keys_.IsOperatorKey(j["operatorKey"].get<std::string>()))
        return SendError(res, PermissionDenied("the operator key is not this server's"), 401);
      caller = {"operator", Caller::Role::kOperator};
    } else if (j.contains("account") && j["account"].is_string() && j.contains("secret") &&
               j["secret"].is_string()) {
      const std::string account = j["account"].get<std::string>();
      const std::string path = std::string(kAccounts) + "/" + account;
      // A malformed id, an unknown account and a wrong secret share one answer, so the reply does
      // not tell which ids exist.
      auto denied = [&res] {
        SendError(res, PermissionDenied("no such account, or a wrong device secret"), 401);
      };
      if (!Path::Document(path)) return denied();
      auto doc = store_->Get(path);
      if (!doc) return SendError(res, doc.error());
      const Snapshot& s = doc.value();
      auto hash = s.fields.find("SecretHash");
      // The order matters: the iterator is compared with end before it is dereferenced, and the
      // kind is tested before text() is read.
      if (!s.exists || hash == s.fields.end() || !hash->second.is(Value::Kind::kText) ||
          !Keys::SameText(hash->second.text(), keys_.HashSecret(j["secret"].get<std::string>())))
        return denied();
      auto dev = s.fields.find("Developer");
      // An account without the field is a plain player.
      const bool developer = dev != s.fields.end() && dev->second == Value(true);
      caller = {account, developer ? Caller::Role::kDeveloper : Caller::Role::kPlayer};
    } else {
      return SendError(res, InvalidArgument("give \"account\" and \"secret\", or \"operatorKey\""));
    }
    Send(res, 200,
         {{"token", keys_.IssueToken(caller, NowSeconds())}, {"expiresIn", Keys::kTokenSeconds}});
  });

  // [\s\S]: a decoded path may hold any byte, control characters included, which the path
  // check then refuses.
  h.Get(R"(/v1/docs/([\s\S]*))",
        [this, authorize](const httplib::Request& req, httplib::Response& res) {
          auto caller = authorize(req, res);
          if (!caller) return;
          const std::string path = req.matches[1];
          // The path's form is checked before the rules and the store see it, so both work on a
          // well-formed document path.
          if (auto p = Path::Document(path); !p) return SendError(res, p.error());
          if (auto s = CheckRead(*caller, path); !s) return SendError(res, s.error());
          auto snap = store_->Get(path);
          if (!snap) return SendError(res, snap.error());
          SendOrdered(res, SnapshotToJson(snap.value()));
        });

  h.Post("/v1/query", [this, authorize](const httplib::Request& req, httplib::Response& res) {
    auto caller = authorize(req, res);
    if (!caller) return;
    auto body = Body(req);
    if (!body) return SendError(res, body.error());
    auto q = QueryFromJson(body.value());
    if (!q) return SendError(res, q.error());
    if (auto s = ValidateQuery(q.value()); !s) return SendError(res, s.error());
    // The rule judges the collection as a whole; the documents found are not checked one by one
    // afterwards.
    if (auto s = CheckRead(*caller, q.value().collection); !s) return SendError(res, s.error());
    auto docs = store_->RunQuery(q.value());
    if (!docs) return SendError(res, docs.error());
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const Snapshot& s : docs.value()) out.push_back(SnapshotToJson(s));
    SendOrdered(res, {{"documents", std::move(out)}});
  });

  h.Post("/v1/collections", [this, authorize](const httplib::Request& req, httplib::Response& res) {
    auto caller = authorize(req, res);
    if (!caller) return;
    if (!caller->operatorRole())
      return SendError(res, PermissionDenied("only operators list collections"));
    auto body = Body(req);
    if (!body) return SendError(res, body.error());
    const std::string parent = body.value().value("parent", std::string());
    auto names = store_->ListCollections(parent);
    if (!names) return SendError(res, names.error());
    Send(res, 200, {{"collections", names.value()}});
  });

  h.Post("/v1/commit", [this, authorize](const httplib::Request& req, httplib::Response& res) {
    auto caller = authorize(req, res);
    if (!caller) return;
    auto body = Body(req);
    if (!body) return SendError(res, body.error());
    auto commit = CommitFromJson(body.value());
    if (!commit) return SendError(res, commit.error());
    // Form errors are answered here, before the store opens a transaction.
    if (auto s = ValidateCommit(commit.value()); !s) return SendError(res, s.error());
    // Operators pass every rule: their commits skip the check and its reads.
    auto done = caller->operatorRole()
                    ? store_->Commit(commit.value())
                    : store_->CommitChecked(commit.value(), [&](const StoredLookup& read) {
                        return CheckCommit(*caller, commit.value(), read, Clock());
                      });
    if (!done) return SendError(res, done.error());
    // Runs after the commit has succeeded, so woken listeners read the new versions. A commit
    // without writes changes no document and wakes nobody. On SQLite this call is the only
    // wake-up, so code that writes through store() directly is noticed at the next timed re-read.
    if (!commit.value().writes.empty()) Wake();
    Send(res, 200,
         {{"version", done.value().version},
          {"commitTime", FormatTimestamp(done.value().commitTime)}});
  });

  h.Get("/v1/last-commit", [this, authorize](const httplib::Request& req, httplib::Response& res) {
    if (!authorize(req, res)) return;
    auto last = store_->LastCommit();
    if (!last) return SendError(res, last.error());
    Send(res, 200, {{"lastCommit", last.value()}});
  });

  // Long-poll: answers as soon as a watched document's version differs from the one the
  // listener saw last (so a listener that reconnects resumes where it was), or empty after the
  // wait.
  h.Post("/v1/listen", [this, authorize](const httplib::Request& req, httplib::Response& res) {
    auto caller = authorize(req, res);
    if (!caller) return;
    auto body = Body(req);
    if (!body) return SendError(res, body.error());
    const Json& j = body.value();
    // Exactly 100 entries still pass. An empty list passes too and simply waits out its time.
    if (!j.contains("watch") || !j["watch"].is_array() || j["watch"].size() > kMaxWatched)
      return SendError(res, InvalidArgument("\"watch\" must list up to " +
                                            std::to_string(kMaxWatched) + " documents"));
    std::vector<Precondition> watched;
    // Every entry is checked before the waiting starts, and one bad entry refuses the whole
    // request. The read rules are not asked again during the wait.
    for (const Json& w : j["watch"]) {
      if (!w.is_object() || !w.contains("path") || !w["path"].is_string() ||
          !w.contains("version") || !w["version"].is_number_integer())
        return SendError(res, InvalidArgument("every watch needs a \"path\" and a \"version\""));
      Precondition p{w["path"].get<std::string>(), w["version"].get<int64_t>()};
      if (auto path = Path::Document(p.path); !path) return SendError(res, path.error());
      if (auto s = CheckRead(*caller, p.path); !s) return SendError(res, s.error());
      watched.push_back(std::move(p));
    }
    double wait = j.value("waitSeconds", 20.0);
    // Asking for 90 seconds gives 30, and -5 gives 0, which makes one pass over the documents and
    // answers at once.
    wait = std::clamp(wait, 0.0, kMaxListenSeconds);
    // The steady clock keeps a change of the system time from stretching or cutting the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(wait);
    while (true) {
      // Must be read before the documents. If a commit lands just after a Get, the counter goes
      // from 7 to 8, and WaitForCommit(7) returns at once for another pass. Read after the
      // documents, it would already be 8 and the change would go unnoticed until the re-check.
      const int64_t generation = Generation();
      nlohmann::ordered_json changes = nlohmann::ordered_json::array();
      for (const Precondition& p : watched) {
        auto snap = store_->Get(p.path);
        if (!snap) return SendError(res, snap.error());
        // Inequality, not less-than: a listener holding any other version, even a higher one, is
        // sent the current snapshot.
        if (snap.value().version != p.version) changes.push_back(SnapshotToJson(snap.value()));
      }
      // Taken after the reads, so their time counts towards the wait. When the wait runs out
      // during the sleep, the documents are read once more before an empty answer goes out.
      const auto now = std::chrono::steady_clock::now();
      if (!changes.empty() || now >= deadline || Stopping())
        return SendOrdered(res, {{"changes", std::move(changes)}});
      const double left = std::chrono::duration<double>(deadline - now).count();
      // Sleeps for the shorter of the two: with 12 seconds left, SQLite wakes after 1 and
      // PostgreSQL after 10; with 0.4 left, both wake after 0.4.
      WaitForCommit(generation, std::min(left, recheckSeconds_));
    }
  });

  h.Get("/v1/config", [this, authorize](const httplib::Request& req, httplib::Response& res) {
    if (!authorize(req, res)) return;
    // The path is fixed and CheckRead is not asked, so every caller with a valid token gets these
    // settings.
    auto doc = store_->Get("Config/Remote");
    if (!doc) return SendError(res, doc.error());
    // Begins as an object because a default Json is null; with no fields to copy the client still
    // receives {}.
    Json out = Json::object();
    for (const auto& [key, value] : doc.value().fields) {
      // Values of other kinds are left out without an error, so a setting meant for clients has to
      // be text, an integer or a boolean.
      if (value.is(Value::Kind::kText))
        out[key] = value.text();
      else if (value.is(Value::Kind::kInteger))
        out[key] = value.integer();
      else if (value.is(Value::Kind::kBoolean))
        out[key] = value.boolean();
    }
    Send(res, 200, out);
  });

  // These routes share the token check above. They hold a reference to the analytics store, which
  // is declared before http_ and so is destroyed after it.
  AddAnalyticsRoutes(h, *analytics_, authorize);
}

}  // namespace golf::server
