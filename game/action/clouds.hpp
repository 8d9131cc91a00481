// A field of drifting clouds: the spawner keeps at most `cloud_count_max`
// clouds inside its box and refills one slot every `spawn_interval` seconds;
// each cloud drifts along its own x and z and leaves the field when it
// crosses the box's x or z bounds.
#pragma once

#include "engine/reflect/reflect.hpp"
#include "engine/render/particles.hpp"
#include "engine/scene/assets.hpp"
#include "engine/scene/pool.hpp"

namespace game {

class cloud_behav : public eng::Behaviour {
 public:
  eng::Ref<eng::Template> cloud_1;
  eng::Ref<eng::Template> cloud_2;
  eng::Ref<eng::Template> cloud_3;
  float clusterx = 0.0f;  // the box that holds the clouds, in local space
  float clustery = 0.0f;
  float clusterz = 0.0f;
  int cloud_count_max = 10;
  int cloud_count_cur = 0;
  int spawn_interval = 3;  // seconds
  bool spawn = true;
  eng::Ref<eng::GameObject> new_cloud;  // the last cloud made

  // x of the clouds made after the first fill.
  static constexpr float kLaterCloudX = 10.0f;

  void awake() override;
  void start() override;
  void update() override;
  // Makes one cloud unless the field is full: at a random x in the box for
  // the first fill (`initial`), at kLaterCloudX afterwards.
  void spawn_cloud(bool initial);
  // A cloud that left the box: put away to be used again.
  void cloud_left(eng::GameObject& cloud);
  static void reflect(eng::Reflector<cloud_behav>& r);

 private:
  eng::Routine spawn_later();
  eng::TemplatePool kept_[3];  // the clouds of each template, used again
};

class cloud_self : public eng::Behaviour {
 public:
  float speed = 0.1f;
  eng::Ref<cloud_behav> cld_behav;       // on its parent, found when it starts
  eng::Ref<eng::ParticleSystem> prt_sys;  // its own

  void start() override;
  void update() override;
  static void reflect(eng::Reflector<cloud_self>& r);
};

namespace effects_detail {
// Seeds the world's random numbers from the seconds since start-up, as
// milliseconds.
void seed_from_clock(eng::World& world);
}  // namespace effects_detail

}  // namespace game
