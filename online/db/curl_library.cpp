// libcurl is opened when the game first makes a request, not linked. Linked, it and what it
// brings (TLS, Kerberos, LDAP, SSH, IDN: some thirty libraries, each with its own start-up
// work) were loaded at the start of every process, about 7 ms of processor time, most of a
// one-shot `golf sim` run, which never goes online. Each function the game uses is defined here
// under its own name and forwards to the library's, looked up on its first call; the call sites
// keep calling libcurl as they always did.
//
// Without the library a request cannot start: curl_global_init and curl_easy_init fail, which
// the callers report as for any other failure to start. The other functions are only reached
// with a handle, so never without the library. A function the game starts using is added here
// (the link reports it as an undefined reference until then).
#define CURL_DISABLE_TYPECHECK  // the checks are macros named like the functions defined here
#include <curl/curl.h>
#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

namespace {

// Null when the library cannot be opened; the reason is written once to standard error.
void* Library() {
  static void* const handle = [] {
    for (const char* name : {"libcurl.so.4", "libcurl.so"})
      if (void* lib = dlopen(name, RTLD_NOW | RTLD_LOCAL)) return lib;
    const char* why = dlerror();
    std::fprintf(stderr, "golf: libcurl is not available: %s\n", why ? why : "unknown error");
    return static_cast<void*>(nullptr);
  }();
  return handle;
}

template <class Function>
Function Find(const char* symbol) {
  void* lib = Library();
  void* address = lib ? dlsym(lib, symbol) : nullptr;
  if (address == nullptr && lib != nullptr) {
    std::fprintf(stderr, "golf: libcurl has no %s\n", symbol);
    std::abort();  // a library without a function its headers declare: not one to run with
  }
  return reinterpret_cast<Function>(address);
}

// The library's `name`, found once; null without the library.
#define GOLF_CURL(name)                                        \
  []() {                                                       \
    static const auto function = Find<decltype(&name)>(#name); \
    return function;                                           \
  }()

}  // namespace

extern "C" {

CURLcode curl_global_init(long flags) {
  const auto real = GOLF_CURL(curl_global_init);
  return real ? real(flags) : CURLE_FAILED_INIT;
}

CURL* curl_easy_init(void) {
  const auto real = GOLF_CURL(curl_easy_init);
  return real ? real() : nullptr;
}

void curl_easy_cleanup(CURL* curl) { GOLF_CURL(curl_easy_cleanup)(curl); }

void curl_easy_reset(CURL* curl) { GOLF_CURL(curl_easy_reset)(curl); }

CURLcode curl_easy_perform(CURL* curl) { return GOLF_CURL(curl_easy_perform)(curl); }

const char* curl_easy_strerror(CURLcode code) {
  const auto real = GOLF_CURL(curl_easy_strerror);
  return real ? real(code) : "libcurl is not available";
}

curl_slist* curl_slist_append(curl_slist* list, const char* text) {
  return GOLF_CURL(curl_slist_append)(list, text);
}

void curl_slist_free_all(curl_slist* list) { GOLF_CURL(curl_slist_free_all)(list); }

// The option's number says the type of its one argument (curl.h's CURLOPTTYPE_ ranges).
CURLcode curl_easy_setopt(CURL* curl, CURLoption option, ...) {
  const auto real = GOLF_CURL(curl_easy_setopt);
  va_list arguments;
  va_start(arguments, option);
  CURLcode code;
  if (option < CURLOPTTYPE_OBJECTPOINT) {
    code = real(curl, option, va_arg(arguments, long));
  } else if (option < CURLOPTTYPE_FUNCTIONPOINT) {
    code = real(curl, option, va_arg(arguments, void*));
  } else if (option < CURLOPTTYPE_OFF_T) {
    code = real(curl, option, va_arg(arguments, void (*)()));
  } else if (option < CURLOPTTYPE_BLOB) {
    code = real(curl, option, va_arg(arguments, curl_off_t));
  } else {
    code = real(curl, option, va_arg(arguments, void*));
  }
  va_end(arguments);
  return code;
}

// Every piece of information is written through the one pointer that follows.
CURLcode curl_easy_getinfo(CURL* curl, CURLINFO info, ...) {
  va_list arguments;
  va_start(arguments, info);
  void* into = va_arg(arguments, void*);
  va_end(arguments);
  return GOLF_CURL(curl_easy_getinfo)(curl, info, into);
}

}  // extern "C"
