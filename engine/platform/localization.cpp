/*
 * Looks up display texts by language code and term. The constructor turns the JSON files of a
 * folder into tables through a process-wide cache, and AddTerms lays this object's own terms over
 * those shared tables. Get asks Find for the current language, then for English, and at last hands
 * back the term itself. A change of language or added terms raise version_, which tells holders of
 * a text to fetch it again.
 */
#include "engine/platform/localization.hpp"

#include <simdjson.h>

#include <algorithm>

#include "engine/core/app.hpp"
#include "engine/platform/files.hpp"
#include "engine/platform/log.hpp"
#include "engine/platform/parsed_files.hpp"

namespace engine {

namespace {

const std::string kFallback = "en";

// Every game of a process reads the same language files: each is parsed once.
ParsedFiles<Localization::Table>& LanguageFiles() {
  static ParsedFiles<Localization::Table> files;
  return files;
}

// Null with `problem` set when the text is not a JSON object. Values that are not texts are
// left out; of a term given twice, the last text counts.
std::shared_ptr<const Localization::Table> ParseTable(const std::string& text,
                                                      std::string& problem) {
  simdjson::dom::parser parser;
  simdjson::dom::element doc;
  if (auto error = parser.parse(text).get(doc)) {
    problem = std::string("is not valid JSON (") + simdjson::error_message(error) + ")";
    return nullptr;
  }
  simdjson::dom::object object;
  // simdjson returns an error code here, so a true result means failure.
  if (doc.get(object)) {
    problem = "is not a JSON object";
    return nullptr;
  }
  auto table = std::make_shared<Localization::Table>();
  table->reserve(object.size());
  for (auto [key, value] : object) {
    std::string_view textValue;
    // An error code again: the branch runs when the value is a text. Key and text are views into
    // the parser's memory, so both are copied before the parser goes.
    if (!value.get(textValue)) table->insert_or_assign(std::string(key), std::string(textValue));
  }
  return table;
}

}  // namespace

Localization::Localization(const std::filesystem::path& langDir) {
  std::error_code ec;
  if (!std::filesystem::is_directory(langDir, ec)) return;
  for (auto& entry : std::filesystem::directory_iterator(langDir, ec)) {
    if (entry.path().extension() != ".json") continue;
    auto text = Files::ReadText(entry.path());
    if (!text) continue;
    // Filled only when a parse fails; a table taken from the cache never runs ParseTable.
    std::string problem;
    auto table = LanguageFiles().Get(entry.path().string(), *text,
                                     [&](const std::string& t) { return ParseTable(t, problem); });
    if (!table) {
      Log::Warning("Language file {} {}; skipped", entry.path().string(), problem);
      continue;
    }
    // The file name without extension is the language code: "en.json" is stored under "en".
    files_[entry.path().stem().string()] = std::move(table);
  }
}

void Localization::AddTerms(const std::string& code,
                            const std::map<std::string, std::string>& terms) {
  auto& table = added_[code];
  for (auto& [k, v] : terms) table[k] = v;
  ++version_;
}

// Added terms win over file terms of the same code. The result points into the table itself, which
// lets Get return a reference without a copy.
const std::string* Localization::Find(const std::string& code, const std::string& term) const {
  if (!added_.empty())
    if (auto t = added_.find(code); t != added_.end())
      if (auto it = t->second.find(term); it != t->second.end()) return &it->second;
  if (auto t = files_.find(code); t != files_.end())
    if (auto it = t->second->find(term); it != t->second->end()) return &it->second;
  return nullptr;
}

bool Localization::Has(const std::string& term) const {
  return Find(current_, term) || Find(kFallback, term);
}

const std::string& Localization::Get(const std::string& term) {
  if (const std::string* text = Find(current_, term)) return *text;
  if (const std::string* text = Find(kFallback, term)) return *text;
  if (reportedMissing_.insert(term).second) Log::Warning("Missing localisation term '{}'", term);
  // The echo is kept in a map so that the returned reference outlives the call, even when the
  // caller passed a temporary.
  return missingEchoes_.try_emplace(term, term).first->second;
}

bool Localization::SetLanguage(const std::string& code) {
  if (!files_.count(code) && !added_.count(code)) return false;
  // Choosing the current language again leaves version_ alone, so no text is refreshed for
  // nothing.
  if (current_ != code) {
    current_ = code;
    ++version_;
  }
  return true;
}

std::vector<std::string> Localization::availableLanguages() const {
  std::vector<std::string> out;
  for (auto& [code, table] : files_) out.push_back(code);
  // A code found in both maps is listed once.
  for (auto& [code, table] : added_)
    if (!files_.count(code)) out.push_back(code);
  std::sort(out.begin(), out.end());
  return out;
}

namespace Loc {
const std::string& Get(const std::string& term) { return App::Get().localization().Get(term); }
}  // namespace Loc

}  // namespace engine
