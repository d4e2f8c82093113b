#include "engine/platform/localization.hpp"

#include <nlohmann/json.hpp>

#include "engine/core/app.hpp"
#include "engine/platform/files.hpp"
#include "engine/platform/log.hpp"

namespace engine {

Localization::Localization(const std::filesystem::path& langDir) {
  std::error_code ec;
  if (!std::filesystem::is_directory(langDir, ec)) return;
  for (auto& entry : std::filesystem::directory_iterator(langDir, ec)) {
    if (entry.path().extension() != ".json") continue;
    auto text = Files::ReadText(entry.path());
    if (!text) continue;
    auto json = nlohmann::json::parse(*text, nullptr, false);
    if (!json.is_object()) {
      Log::Warning("Language file {} is not a JSON object; skipped", entry.path().string());
      continue;
    }
    auto& table = tables_[entry.path().stem().string()];
    for (auto& [k, v] : json.items())
      if (v.is_string()) table[k] = v.get<std::string>();
  }
}

void Localization::AddTerms(const std::string& code,
                            const std::map<std::string, std::string>& terms) {
  for (auto& [k, v] : terms) tables_[code][k] = v;
  ++version_;
}

bool Localization::Has(const std::string& term) const {
  for (const auto& code : {current_, std::string("en")}) {
    auto t = tables_.find(code);
    if (t != tables_.end() && t->second.count(term)) return true;
  }
  return false;
}

const std::string& Localization::Get(const std::string& term) {
  for (const auto& code : {current_, std::string("en")}) {
    auto t = tables_.find(code);
    if (t == tables_.end()) continue;
    auto it = t->second.find(term);
    if (it != t->second.end()) return it->second;
  }
  if (reportedMissing_.insert(term).second) Log::Warning("Missing localisation term '{}'", term);
  return missingEchoes_.try_emplace(term, term).first->second;
}

bool Localization::SetLanguage(const std::string& code) {
  if (!tables_.count(code)) return false;
  if (current_ != code) {
    current_ = code;
    ++version_;
  }
  return true;
}

std::vector<std::string> Localization::availableLanguages() const {
  std::vector<std::string> out;
  for (auto& [code, table] : tables_) out.push_back(code);
  return out;
}

namespace Loc {
const std::string& Get(const std::string& term) { return App::Get().localization().Get(term); }
}  // namespace Loc

}  // namespace engine
