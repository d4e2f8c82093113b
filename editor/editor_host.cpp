/*
 * Keeps the authoring flag in the running app's context; reading it with no current app gives
 * false.
 */
#include "editor/editor_host.hpp"

#include "engine/core/app.hpp"

namespace golf {

namespace {
struct EditorHost {
  bool authoring = false;
};
}  // namespace

bool IsAuthoringHost() {
  engine::App* app = engine::App::Current();
  return app != nullptr && app->Context<EditorHost>().authoring;
}

void SetAuthoringHost(bool value) { engine::App::Get().Context<EditorHost>().authoring = value; }

}  // namespace golf
