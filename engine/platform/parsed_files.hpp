#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace engine {

/// What content files parse to, kept for the whole process and shared by every game in it
/// (`golf sim` and the solver make a game per attempt). An entry is keyed by the file and
/// remembers the text it was parsed from: a file read again with other text is parsed anew, so
/// a game never sees a stale parse. Safe to use from games on several threads; the values are
/// immutable once made.
template <class T>
class ParsedFiles {
 public:
  /// The parse of `text`, the content of `key`: the kept one when `key` was last parsed from the
  /// same text, else `parse(text)` (a `std::shared_ptr<const T>`; null is returned as it is and
  /// not kept, so a failure is reported again by the next game that reads the file).
  template <class Parse>
  std::shared_ptr<const T> Get(const std::string& key, const std::string& text, Parse&& parse) {
    {
      std::lock_guard lock(mutex_);
      if (auto it = entries_.find(key); it != entries_.end() && it->second.text == text)
        return it->second.value;
    }
    // Parsed outside the lock: games starting on other threads do not wait for this one.
    std::shared_ptr<const T> value = std::forward<Parse>(parse)(text);
    if (value) {
      std::lock_guard lock(mutex_);
      entries_.insert_or_assign(key, Entry{text, value});
    }
    return value;
  }

 private:
  struct Entry {
    std::string text;
    std::shared_ptr<const T> value;
  };
  std::mutex mutex_;
  std::map<std::string, Entry, std::less<>> entries_;
};

}  // namespace engine
