#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "online/db/commit.hpp"
#include "online/db/store.hpp"

namespace golf::db {

// The store of a golf-server, reached over HTTP/1.1 through libcurl (docs/server.md). Every
// call is synchronous and thread-safe; each thread keeps its own connection to the server.
// Requests carry a bearer token from `Credentials`; a token the server refuses (expired, or the
// server's key changed) is fetched again once before the call fails.
class HttpStore final : public Store {
 public:
  // Who the store signs in as: an anonymous account (id and device secret) or an operator key.
  struct Credentials {
    std::string account;
    std::string secret;
    std::string operatorKey;
  };
  struct Options {
    std::string url;  // http://host:port
    Credentials credentials;
    double timeoutSeconds = 10;
  };
  struct SignUp {
    std::string account;
    std::string secret;
  };

  // Checks the address; nothing is sent yet.
  static Result<std::shared_ptr<HttpStore>> Open(Options options);

  Result<Snapshot> Get(const std::string& path) override;
  Result<std::vector<Snapshot>> RunQuery(const Query& query) override;
  Result<std::vector<std::string>> ListCollections(const std::string& documentPath) override;
  Result<CommitResult> Commit(const CommitRequest& commit) override;
  Result<int64_t> LastCommit() override;

  // Waits up to `waitSeconds` until one of the watched documents no longer has the version
  // given (0: missing) and returns the ones that changed; none when the wait ran out. `stop`,
  // when set, ends the wait early with kUnavailable.
  Result<std::vector<Snapshot>> Listen(const std::vector<Precondition>& watched, double waitSeconds,
                                       const std::atomic<bool>* stop = nullptr);
  // The server's key → value configuration.
  Result<std::map<std::string, std::string, std::less<>>> RemoteConfig();
  // A new anonymous account (needs no token).
  Result<SignUp> CreateAccount();
  void SetCredentials(Credentials credentials);

  // One request with the current token: the JSON answer of a 2xx status, else the server's
  // typed error. Public for the operators' tool's verbs.
  Result<nlohmann::json> Call(const std::string& method, const std::string& route,
                              const std::optional<nlohmann::json>& body,
                              const std::atomic<bool>* stop = nullptr, double timeout = 0);
  const std::string& url() const { return url_; }

 private:
  struct Response {
    long status = 0;
    std::string body;
  };
  explicit HttpStore(Options options);
  Result<Response> Send(const std::string& method, const std::string& route,
                        const std::string& body, const std::string& token,
                        const std::atomic<bool>* stop, double timeout);
  Result<std::string> Token(bool refresh);

  std::string url_;
  double timeout_;
  std::mutex mutex_;
  Credentials credentials_;
  std::string token_;
};

// A path as a URL: each segment percent-encoded, joined by '/'.
std::string EncodePath(std::string_view path);

}  // namespace golf::db
