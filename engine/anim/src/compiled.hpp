// The resolved form of an animator controller: indices instead of names.
#pragma once

#include "engine/anim/controller.hpp"

#include <memory>
#include <string>
#include <vector>

namespace eng {

struct AnimatorController::Compiled {
  struct Param {
    int id;
    AnimatorParameterType type;
    float f;
    int i;
    std::string name;
  };
  struct Event {
    double time;  // seconds into the clip
    std::string op;
    OpArg args[6];  // by ArgKind
    // Operation per receiving class, resolved on first use.
    mutable std::vector<const OpInfo*> by_class;
    mutable std::vector<unsigned char> resolved;
  };
  // A transform property some clip of the controller moves; animators bind
  // each to a transform once.
  struct Channel {
    std::string path;
    CurveProperty property;
  };
  struct Motion {
    std::shared_ptr<const AnimationClip::Sampled> clip;
    float length;              // seconds
    float x, y;
    std::vector<int> channel;  // per curve of the clip
  };
  struct State {
    std::vector<Motion> motions;  // one for a clip, several for a blend
    int blend_x = -1, blend_y = -1;  // parameter indices, -1: none
    int hash;
    int full_hash;
    std::string name;
    float length;
    float speed;
    bool loop;
    std::vector<Event> events;  // by time
    std::vector<int> transitions;  // indices into the layer's, in data order
    std::vector<int> exit_transitions;  // those with an exit time
  };
  struct Condition {
    int param;  // index into params
    ConditionMode mode;
    float threshold;
  };
  struct Transition {
    int from;  // -1: any state
    int to;
    std::vector<Condition> conditions;
    float duration;
    bool fixed;
    bool exit;
    float exit_time;
    float offset;
  };
  struct Layer {
    std::string name;
    float weight;
    LayerBlending blending;
    int default_state;
    std::vector<State> states;
    std::vector<Transition> transitions;
    std::vector<int> any_state;  // indices of the any-state transitions
    std::vector<int> any_state_exit;  // those with an exit time
    int find(int hash) const {
      for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].hash == hash || states[i].full_hash == hash) return static_cast<int>(i);
      return -1;
    }
  };
  std::vector<Param> params;
  std::vector<Layer> layers;
  std::vector<Channel> channels;
  std::size_t max_motions = 0;  // of any state
  std::vector<std::string> faults;
  int find_param(int id) const {
    for (std::size_t i = 0; i < params.size(); ++i)
      if (params[i].id == id) return static_cast<int>(i);
    return -1;
  }
};

}  // namespace eng
