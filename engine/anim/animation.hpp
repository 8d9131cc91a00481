// The legacy animation component: a list of clips, a default clip, play by
// name, is playing. Clips run on the world's scaled clock; the playing clip's
// curves set the transforms they key (absolute values, as the clip holds
// them), wrapped by its wrap mode. The transforms are found when a clip
// starts playing.
#pragma once

#include "engine/anim/controller.hpp"
#include "engine/core/world.hpp"
#include "engine/reflect/reflect.hpp"

#include <memory>
#include <string_view>
#include <vector>

namespace eng {

class Animation final : public Behaviour {
 public:
  // Designer fields.
  Ref<AnimationClip> clip;               // the default clip
  std::vector<Ref<AnimationClip>> clips;
  bool playAutomatically = true;
  float speed = 1.0f;

  // Plays the default clip from the start; false when there is none.
  bool play();
  // Plays the clip of that name (from `clips` or the default); false and one
  // warning when there is none.
  bool play(std::string_view clip_name);
  void stop();
  void stop(std::string_view clip_name);
  bool is_playing() const;
  bool is_playing(std::string_view clip_name) const;
  AnimationClip* get_clip(std::string_view clip_name) const;
  // The clip playing (or last played) and seconds into it.
  AnimationClip* playing_clip() const { return playing_.get(); }
  float time() const;
  void add_clip(AnimationClip* c);
  int clip_count() const { return static_cast<int>(clips.size()); }

  void on_enable() override;
  void on_disable() override;
  void update() override;
  static void reflect(Reflector<Animation>& r);

 private:
  void bind(AnimationClip& c);
  struct Target {
    Handle handle{};
    Transform* transform = nullptr;  // null: not found (or destroyed since)
  };
  Ref<AnimationClip> playing_;
  std::shared_ptr<const AnimationClip::Sampled> sampled_;  // the playing clip's curves
  std::vector<Target> targets_;                            // per curve
  bool finished_ = false;                                  // a Once clip past its end, its last pose set
  double started_ = 0.0;
  bool active_ = false;
};

}  // namespace eng
