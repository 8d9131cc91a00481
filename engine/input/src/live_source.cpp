#include "engine/input/source.hpp"

namespace eng {

void LiveInputSource::poll(const InputFrame&, InputSink& out) {
  for (const InputEvent& e : pending_) out.push(e);
  pending_.clear();  // keeps its capacity
}

}  // namespace eng
