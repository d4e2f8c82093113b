#pragma once

#include "editor/placeholders/object_placeholder.hpp"

namespace golf {

// The hole. Only one may exist: it tells the editor while it is there.
class HolePlaceholder : public ObjectPlaceholder {
 public:
  void FirstActivation() override;
  void OnDestroy() override;
};

}  // namespace golf
