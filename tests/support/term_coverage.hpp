#pragma once

#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/object.hpp"
#include "engine/platform/files.hpp"
#include "engine/ui/text.hpp"

namespace golf::testing {

/// The term tables the game ships: assets/lang/en.json and pt.json, as files (not the running
/// localisation, which may have had terms added at run time).
struct TermTables {
  std::map<std::string, std::map<std::string, std::string>> byLanguage;

  static TermTables Load(const std::filesystem::path& assetsDir) {
    TermTables tables;
    for (const char* code : {"en", "pt"}) {
      auto text = engine::Files::ReadText(assetsDir / "lang" / (std::string(code) + ".json"));
      auto json = nlohmann::json::parse(text.value_or(""), nullptr, false);
      auto& table = tables.byLanguage[code];
      if (json.is_object())
        for (auto& [term, value] : json.items())
          if (value.is_string()) table[term] = value.get<std::string>();
    }
    return tables;
  }

  bool InBoth(const std::string& term) const {
    for (const char* code : {"en", "pt"}) {
      auto table = byLanguage.find(code);
      if (table == byLanguage.end() || !table->second.count(term)) return false;
    }
    return true;
  }

  /// Whether `shown` is, in `language`, made of texts of terms that both tables hold, joined
  /// by numbers, spaces and signs: "Nível 3" (the term "level" and a number), "3 tacadas ou
  /// menos", "Next in 7 hours" (a term's text may stand in lower case in a sentence). A "{0}"
  /// in a term's text stands for a number ("No buraco em {0} tacadas").
  bool IsTextOfATerm(const std::string& shown, const std::string& language) const {
    auto table = byLanguage.find(language);
    if (table == byLanguage.end()) return false;
    std::vector<const std::string*> texts;
    for (const auto& [term, value] : table->second)
      if (!value.empty() && InBoth(term)) texts.push_back(&value);
    // reached[i]: shown[0, i) is made of term texts and joining characters.
    std::vector<char> reached(shown.size() + 1, 0);
    reached[0] = 1;
    for (size_t i = 0; i < shown.size(); ++i) {
      if (!reached[i]) continue;
      const unsigned char c = static_cast<unsigned char>(shown[i]);
      if (c < 0x80 && !std::isalpha(c)) reached[i + 1] = 1;
      for (const std::string* text : texts)
        for (size_t end : MatchesAt(*text, shown, i)) reached[end] = 1;
    }
    return reached[shown.size()] != 0;
  }

 private:
  static bool SameLetter(char a, char b) {
    const auto ua = static_cast<unsigned char>(a), ub = static_cast<unsigned char>(b);
    return ua == ub || (ua < 0x80 && ub < 0x80 && std::tolower(ua) == std::tolower(ub));
  }
  /// Where a match of `pattern` starting at `at` of `shown` can end; "{0}" matches digits.
  static std::vector<size_t> MatchesAt(const std::string& pattern, const std::string& shown,
                                       size_t at) {
    size_t p = 0, s = at;
    while (p < pattern.size()) {
      if (pattern.compare(p, 3, "{0}") == 0) {
        const size_t digits = s;
        while (s < shown.size() && std::isdigit(static_cast<unsigned char>(shown[s]))) ++s;
        if (s == digits) return {};
        p += 3;
        continue;
      }
      if (s >= shown.size() || !SameLetter(shown[s], pattern[p])) return {};
      ++p;
      ++s;
    }
    return {s};
  }
};

namespace term_coverage {
inline bool HasLetters(const std::string& text) {
  for (unsigned char c : text)
    if (std::isalpha(c) || c >= 0x80) return true;  // bytes of non-ASCII letters too
  return false;
}

inline std::string PathOf(const engine::GameObject& object) {
  std::string path = object.name;
  for (const engine::Transform* t = object.transform().parent(); t != nullptr; t = t->parent())
    path = t->gameObject().name + "/" + path;
  return path;
}
}  // namespace term_coverage

/// Every text under `root`, hidden ones included, that does not come from a term both tables
/// hold, as "path: why" lines; empty when all do. A text comes from a term when it follows one
/// (Text::term()) or shows exactly the current language's text of one (drop-down captions,
/// texts composed from terms). Empty texts, texts without letters (numbers, signs) and
/// `userTexts` (what the player typed or named) pass. Run it once per language, so that an
/// English text written in code shows up when the game speaks Portuguese.
inline std::vector<std::string> TextsNotFromTerms(const engine::GameObject& root,
                                                  const TermTables& tables,
                                                  const std::string& language,
                                                  const std::set<std::string>& userTexts = {}) {
  std::vector<std::string> problems;
  for (engine::ui::Text* text : root.GetComponentsInChildren<engine::ui::Text>(true)) {
    const std::string where = term_coverage::PathOf(text->gameObject());
    if (!text->term().empty()) {
      if (!tables.InBoth(text->term()))
        problems.push_back(where + ": term \"" + text->term() + "\" is not in both en.json and " +
                           "pt.json");
      continue;
    }
    const std::string shown = text->text();
    if (!term_coverage::HasLetters(shown) || userTexts.count(shown)) continue;
    if (!tables.IsTextOfATerm(shown, language))
      problems.push_back(where + ": \"" + shown + "\" comes from no term");
  }
  return problems;
}

}  // namespace golf::testing
