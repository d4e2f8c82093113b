#pragma once

#include "editor/placeholders/object_placeholder.hpp"

namespace golf {

// Where the ball starts. Only one may exist: it tells the editor while it is there.
class BallPlaceholder : public ObjectPlaceholder {
 public:
  void FirstActivation() override;
  void OnDestroy() override;
};

}  // namespace golf
