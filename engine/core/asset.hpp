// Assets: named, shared resources that scenes reference by name (sprites,
// textures, materials, audio clips, avatars, animator controllers, templates).
#pragma once

#include "engine/core/handle.hpp"

#include <string>

namespace eng {

class Asset : public Object {
 public:
  virtual ~Asset() = default;
  std::string name;

 protected:
  Asset() = default;
};

}  // namespace eng
