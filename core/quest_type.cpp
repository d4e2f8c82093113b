/*
 * Passes quest activity to one hook per thread; a report made while none is set is dropped, not
 * queued.
 */
#include "core/quest_type.hpp"

#include <utility>

namespace golf {
namespace {

QuestSink& CurrentSink() {
  thread_local QuestSink sink;
  return sink;
}

}  // namespace

void SetQuestSink(QuestSink sink) { CurrentSink() = std::move(sink); }

void ReportQuest(int32_t value, QuestType questType) {
  if (const QuestSink& sink = CurrentSink()) sink(value, questType);
}

}  // namespace golf
