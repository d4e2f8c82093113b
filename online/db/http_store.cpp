/*
 * Implements the store over HTTP with JSON bodies. Document operations go through Call, which gets
 * a token, sends the request and turns the answer into JSON or an error; signing in and creating
 * an account use Send directly, since they need no token. The credentials and the cached token are
 * guarded by a mutex, while each thread has its own libcurl handle. Answers are checked for the
 * expected members before they are used to build results.
 */
#include "online/db/http_store.hpp"

#include <curl/curl.h>

#include "online/db/json_values.hpp"
#include "online/db/path.hpp"
#include "online/db/wire.hpp"

namespace golf::db {
namespace {

using Json = nlohmann::json;

// libcurl delivers the body in pieces, hence the append. Returning anything but the number of
// bytes received would make it abort the transfer.
size_t Collect(char* data, size_t size, size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

// A non-zero return makes libcurl abort the transfer, which Send then reports as kUnavailable.
int Progress(void* stop, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto* flag = static_cast<const std::atomic<bool>*>(stop);
  return flag != nullptr && flag->load() ? 1 : 0;
}

// One connection per thread, kept alive between requests.
struct Handle {
  CURL* curl = nullptr;
  Handle() {
    // A function-local static is initialised once, even when several threads arrive together. If
    // that fails, every handle stays null and Send reports it.
    static const bool init = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    if (init) curl = curl_easy_init();
  }
  ~Handle() {
    if (curl != nullptr) curl_easy_cleanup(curl);
  }
};

// Works byte by byte: a space becomes %20, and a two-byte UTF-8 letter becomes two escapes.
std::string Escape(std::string_view text) {
  std::string out;
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (const char ch : text) {
    // A plain char may be negative, which isalnum does not accept and which would index kHex out
    // of range.
    const auto c = static_cast<unsigned char>(ch);
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out.push_back(ch);
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

}  // namespace

// Escapes each segment separately so that the slashes between them survive: "users/a b" becomes
// "users/a%20b", whereas a slash passed to Escape would turn into %2F.
std::string EncodePath(std::string_view path) {
  std::string out;
  size_t start = 0;
  while (true) {
    const size_t slash = path.find('/', start);
    // For the last segment `slash` is npos, which as a length means the rest of the text.
    out += Escape(path.substr(start, slash == std::string_view::npos ? slash : slash - start));
    if (slash == std::string_view::npos) break;
    out.push_back('/');
    start = slash + 1;
  }
  return out;
}

HttpStore::HttpStore(Options options)
    : url_(std::move(options.url)),
      timeout_(options.timeoutSeconds),
      credentials_(std::move(options.credentials)) {}

// Routes begin with a slash, so trailing ones are dropped from the address to keep the joined URL
// from having two.
Result<std::shared_ptr<HttpStore>> HttpStore::Open(Options options) {
  if (!options.url.starts_with("http://") && !options.url.starts_with("https://"))
    return InvalidArgument("a server address starts with http:// (got '" + options.url + "')");
  while (!options.url.empty() && options.url.back() == '/') options.url.pop_back();
  return std::shared_ptr<HttpStore>(new HttpStore(std::move(options)));
}

void HttpStore::SetCredentials(Credentials credentials) {
  std::lock_guard lock(mutex_);
  credentials_ = std::move(credentials);
  // The cached token belongs to the old credentials; clearing it makes the next call sign in with
  // the new ones.
  token_.clear();
}

// Performs one request on this thread's connection. An HTTP error status still counts as a
// response, so callers must check `status`. An empty token sends no Authorization header, a null
// `stop` makes the request uninterruptible, and a timeout of 0 selects the store's default.
Result<HttpStore::Response> HttpStore::Send(const std::string& method, const std::string& route,
                                            const std::string& body, const std::string& token,
                                            const std::atomic<bool>* stop, double timeout) {
  thread_local Handle handle;
  CURL* curl = handle.curl;
  if (curl == nullptr) return Unavailable("libcurl could not start");
  // Drops the options of the previous request, such as its method, body and stop flag, but keeps
  // the open connection for reuse.
  curl_easy_reset(curl);
  const std::string target = url_ + route;
  Response response;
  curl_easy_setopt(curl, CURLOPT_URL, target.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  // A redirect is returned as its 3xx status, which Call treats as an error.
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  // Keeps libcurl from using signals for timeouts, which do not mix with requests on several
  // threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, 5000L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS,
                   static_cast<long>((timeout > 0 ? timeout : timeout_) * 1000));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &response.body);
  if (stop != nullptr) {
    // libcurl leaves the progress callback uncalled unless this is switched off.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(stop));
  }
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
  if (!token.empty())
    headers = curl_slist_append(headers, ("Authorization: Bearer " + token).c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  if (method == "POST") {
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    // libcurl keeps this pointer without copying the bytes; `body` outlives the perform call
    // below. The explicit size means the body need not end at a zero byte.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  } else if (method == "HEAD") {
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  }
  const CURLcode rc = curl_easy_perform(curl);
  // The handle refers to the list during the transfer, so it can be freed only now.
  curl_slist_free_all(headers);
  // Covers both the connect limit and the limit on the whole request.
  if (rc == CURLE_OPERATION_TIMEDOUT) return DeadlineExceeded(url_ + " did not answer in time");
  if (rc != CURLE_OK) return Unavailable(url_ + ": " + curl_easy_strerror(rc));
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
  return response;
}

// Returns the cached token, or signs in when there is none or `refresh` is set. An operator key
// takes precedence over an account; with neither, the empty token stands for an anonymous caller.
Result<std::string> HttpStore::Token(bool refresh) {
  Credentials c;
  {
    // Held only to copy the state, so other threads are not blocked while the sign-in request
    // runs.
    std::lock_guard lock(mutex_);
    if (!refresh && !token_.empty()) return token_;
    c = credentials_;
  }
  Json body;
  if (!c.operatorKey.empty())
    body = {{"operatorKey", c.operatorKey}};
  else if (!c.account.empty())
    body = {{"account", c.account}, {"secret", c.secret}};
  else
    return std::string();  // anonymous: the server answers 401 where it needs a token
  // Must not go through Call, which would ask for a token again.
  auto r = Send("POST", "/v1/token", body.dump(), {}, nullptr, 0);
  if (!r) return r.error();
  if (r.value().status != 200) {
    Error e = ErrorFromBody(static_cast<int>(r.value().status), r.value().body);
    return Error{e.code, "signing in to " + url_ + ": " + e.message};
  }
  // With exceptions off, malformed text yields a discarded value, which is checked next.
  Json j = Json::parse(r.value().body, nullptr, false);
  if (j.is_discarded() || !j.contains("token") || !j["token"].is_string())
    return Unavailable(url_ + " sent no token");
  std::lock_guard lock(mutex_);
  token_ = j["token"].get<std::string>();
  return token_;
}

Result<Json> HttpStore::Call(const std::string& method, const std::string& route,
                             const std::optional<Json>& body, const std::atomic<bool>* stop,
                             double timeout) {
  const std::string text = body ? body->dump() : std::string();
  // Only a 401 for a non-empty token on the first attempt leads to a second, which signs in
  // afresh. A 401 after that, or for an anonymous caller, is returned as an error like other
  // statuses outside 200 to 299.
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto token = Token(attempt > 0);
    if (!token) return token.error();
    auto r = Send(method, route, text, token.value(), stop, timeout);
    if (!r) return r.error();
    const long status = r.value().status;
    // A refused token is fetched again once: it may have expired.
    if (status == 401 && attempt == 0 && !token.value().empty()) continue;
    if (status >= 200 && status < 300) {
      // An empty success becomes an empty object, so callers can look for members as usual.
      if (r.value().body.empty()) return Json::object();
      Json j = Json::parse(r.value().body, nullptr, false);
      if (j.is_discarded()) return Unavailable(url_ + " sent an answer that is not JSON");
      return j;
    }
    return ErrorFromBody(static_cast<int>(status), r.value().body);
  }
  return PermissionDenied(url_ + " refused the sign-in");
}

Result<Snapshot> HttpStore::Get(const std::string& path) {
  // A bad path fails here without costing a request.
  if (auto p = Path::Document(path); !p) return p.error();
  auto j = Call("GET", "/v1/docs/" + EncodePath(path), std::nullopt);
  if (!j) return j.error();
  return SnapshotFromJson(j.value());
}

Result<std::vector<Snapshot>> HttpStore::RunQuery(const Query& query) {
  if (auto s = ValidateQuery(query); !s) return s.error();
  auto j = Call("POST", "/v1/query", Json::parse(QueryToJson(query).dump()));
  if (!j) return j.error();
  std::vector<Snapshot> docs;
  if (!j.value().contains("documents") || !j.value()["documents"].is_array())
    return Unavailable(url_ + " sent a query answer without documents");
  for (const Json& d : j.value()["documents"]) {
    auto s = SnapshotFromJson(d);
    // One unreadable document fails the whole query rather than being left out of the result.
    if (!s) return s.error();
    docs.push_back(std::move(s.value()));
  }
  return docs;
}

Result<std::vector<std::string>> HttpStore::ListCollections(const std::string& documentPath) {
  auto j = Call("POST", "/v1/collections", Json{{"parent", documentPath}});
  if (!j) return j.error();
  std::vector<std::string> names;
  // A missing list counts as empty, and entries that are not text are skipped.
  for (const Json& n : j.value().value("collections", Json::array()))
    if (n.is_string()) names.push_back(n.get<std::string>());
  return names;
}

Result<CommitResult> HttpStore::Commit(const CommitRequest& commit) {
  // Applies the shared commit rules locally, so an invalid commit is never sent.
  if (auto s = ValidateCommit(commit); !s) return s.error();
  auto j = Call("POST", "/v1/commit", Json::parse(CommitToJson(commit).dump()));
  if (!j) return j.error();
  const Json& r = j.value();
  if (!r.contains("version") || !r["version"].is_number_integer() || !r.contains("commitTime") ||
      !r["commitTime"].is_string())
    return Unavailable(url_ + " sent a commit answer in an unknown form");
  auto t = ParseTimestamp(r["commitTime"].get<std::string>());
  if (!t) return Unavailable(url_ + " sent a commit time that is not a date");
  return CommitResult{r["version"].get<int64_t>(), *t};
}

Result<int64_t> HttpStore::LastCommit() {
  auto j = Call("GET", "/v1/last-commit", std::nullopt);
  if (!j) return j.error();
  if (!j.value().contains("lastCommit") || !j.value()["lastCommit"].is_number_integer())
    return Unavailable(url_ + " sent no commit number");
  return j.value()["lastCommit"].get<int64_t>();
}

// Sends the version last seen of each watched document and returns the snapshots listed under
// "changes". An answer without that member gives an empty vector, not an error.
Result<std::vector<Snapshot>> HttpStore::Listen(const std::vector<Precondition>& watched,
                                                double waitSeconds, const std::atomic<bool>* stop) {
  Json watch = Json::array();
  for (const Precondition& p : watched) watch.push_back({{"path", p.path}, {"version", p.version}});
  // The request may last for the whole wait, so its time limit is the wait plus the usual timeout:
  // 30 s of waiting with a 10 s timeout allows 40 s.
  auto j = Call("POST", "/v1/listen", Json{{"watch", watch}, {"waitSeconds", waitSeconds}}, stop,
                waitSeconds + timeout_);
  if (!j) return j.error();
  std::vector<Snapshot> changed;
  for (const Json& d : j.value().value("changes", Json::array())) {
    auto s = SnapshotFromJson(d);
    if (!s) return s.error();
    changed.push_back(std::move(s.value()));
  }
  return changed;
}

Result<std::map<std::string, std::string, std::less<>>> HttpStore::RemoteConfig() {
  auto j = Call("GET", "/v1/config", std::nullopt);
  if (!j) return j.error();
  std::map<std::string, std::string, std::less<>> values;
  if (!j.value().is_object()) return Unavailable(url_ + " sent a configuration that is no object");
  // Values that are not text are kept as their JSON text, so the number 5 becomes "5" and true
  // becomes "true".
  for (const auto& [key, value] : j.value().items())
    values[key] = value.is_string() ? value.get<std::string>() : value.dump();
  return values;
}

// Sends no token, as there is no account to sign in with yet. The new account is only returned;
// this store keeps its present credentials until SetCredentials is called.
Result<HttpStore::SignUp> HttpStore::CreateAccount() {
  auto r = Send("POST", "/v1/accounts", "{}", {}, nullptr, 0);
  if (!r) return r.error();
  if (r.value().status != 200)
    return ErrorFromBody(static_cast<int>(r.value().status), r.value().body);
  Json j = Json::parse(r.value().body, nullptr, false);
  if (j.is_discarded() || !j.contains("account") || !j["account"].is_string() ||
      !j.contains("secret") || !j["secret"].is_string())
    return Unavailable(url_ + " sent a sign-up answer in an unknown form");
  return SignUp{j["account"].get<std::string>(), j["secret"].get<std::string>()};
}

}  // namespace golf::db
