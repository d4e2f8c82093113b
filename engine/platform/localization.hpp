#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

/// Term tables (assets/lang/<code>.json: {"term": "text"}) with English as fallback.
class Localization {
 public:
  using Table = std::unordered_map<std::string, std::string>;

  /// Reads every table of `langDir`. A file is parsed once per process while its text stays the
  /// same; the games of a process share its table.
  explicit Localization(const std::filesystem::path& langDir);
  /// The text of `term` in the current language, else English, else the term itself
  /// (a missing term is logged once).
  const std::string& Get(const std::string& term);
  bool Has(const std::string& term) const;
  const std::string& currentLanguage() const { return current_; }
  /// False when the language has no table.
  bool SetLanguage(const std::string& code);
  std::vector<std::string> availableLanguages() const;
  /// Grows whenever the language changes; texts compare it to know when to refresh.
  int version() const { return version_; }
  /// Terms of this game only, over those of the files.
  void AddTerms(const std::string& code, const std::map<std::string, std::string>& terms);

 private:
  const std::string* Find(const std::string& code, const std::string& term) const;

  std::map<std::string, std::shared_ptr<const Table>> files_;  // shared, never written
  std::map<std::string, Table> added_;
  std::string current_ = "en";
  std::set<std::string> reportedMissing_;
  std::map<std::string, std::string> missingEchoes_;
  int version_ = 0;
};

/// The current game's localisation.
namespace Loc {
const std::string& Get(const std::string& term);
}

}  // namespace engine
