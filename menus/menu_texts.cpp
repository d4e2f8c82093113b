/*
 * Turns terms into the text shown, with numbers filled in.
 */
#include "menus/menu_texts.hpp"

#include "core/level_data.hpp"
#include "engine/core/app.hpp"
#include "engine/platform/localization.hpp"

namespace golf {

std::string TermWith(const std::string& term, int64_t value) {
  std::string text = engine::Loc::Get(term);
  const std::string number = std::to_string(value);
  // The search resumes after the inserted number, so with 12 the text "{0}/{0}" becomes "12/12".
  for (size_t at = text.find("{0}"); at != std::string::npos;
       at = text.find("{0}", at + number.size()))
    text.replace(at, 3, number);
  return text;
}

std::string LevelNameTerm(const LevelData& level) { return "level_name_" + level.id; }

std::string LevelName(const LevelData& level) {
  engine::App* app = engine::App::Current();
  const std::string term = LevelNameTerm(level);
  // The stored name serves when no app runs, the id is empty or the term is absent.
  if (app == nullptr || level.id.empty() || !app->localization().Has(term)) return level.name;
  return engine::Loc::Get(term);
}

}  // namespace golf
