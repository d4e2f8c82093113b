#include "editor/editor_host.hpp"

namespace golf {

namespace {
thread_local bool tAuthoringHost = false;
}

bool IsAuthoringHost() { return tAuthoringHost; }
void SetAuthoringHost(bool value) { tAuthoringHost = value; }

}  // namespace golf
