/*
 * Fills a box with clouds and tops it up as they drift out, reusing their objects. The spawner
 * fills the field in start(), then its `spawn` flag and a timed routine take turns to allow one
 * more cloud at a time. A cloud finds the spawner through its parent, tests itself against the
 * spawner's box, and on leaving lowers the shared count and hands its object back. That count
 * alone decides whether there is room.
 */
#include "game/action/clouds.hpp"

#include "engine/scene/instantiate.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace game {

void effects_detail::seed_from_clock(eng::World& world) {
  // A reading of 12.345 s gives the seed 12345. The generator belongs to the whole world, so
  // reseeding affects the draws that others make from it too.
  const auto ms = static_cast<std::int64_t>(world.time().unscaled_time * 1000.0);
  world.random().seed(static_cast<std::uint64_t>(std::llabs(ms)));
}

void cloud_behav::awake() { effects_detail::seed_from_clock(world()); }

void cloud_behav::start() {
  // Every cloud the field can hold, of each template, made ahead (switched off).
  const eng::Ref<eng::Template>* templates[] = {&cloud_1, &cloud_2, &cloud_3};
  for (int i = 0; i < 3; ++i) {
    const eng::Template* t = templates[i]->get();
    // A template named in several fields is reserved only under the first, the same store that
    // spawn_cloud() looks for.
    if (!t || (i > 0 && templates[0]->get() == t) || (i > 1 && templates[1]->get() == t)) continue;
    // A negative maximum becomes 0 here; cast directly to size_t it would ask for a huge reserve.
    kept_[i].reserve(world(), *t, static_cast<std::size_t>(std::max(cloud_count_max, 0)));
  }
  while (cloud_count_cur < cloud_count_max) {
    const int before = cloud_count_cur;
    spawn_cloud(true);
    // Ends the fill if a call adds nothing, so the loop cannot run forever.
    if (cloud_count_cur == before) break;
  }
}

void cloud_behav::update() {
  if (!spawn) return;
  // The flag stays down until the routine raises it. A full field uses up its turn as well, so a
  // freed slot can wait up to `spawn_interval` seconds.
  spawn = false;
  start_routine(spawn_later());
  spawn_cloud(false);
}

eng::Routine cloud_behav::spawn_later() {
  co_await eng::wait_seconds(static_cast<float>(spawn_interval));
  spawn = true;
}

void cloud_behav::spawn_cloud(bool initial) {
  if (cloud_count_cur >= cloud_count_max) return;
  eng::Random& random = world().random();
  const eng::Ref<eng::Template>* templates[] = {&cloud_1, &cloud_2, &cloud_3};
  const eng::Template& pick = **templates[random.range(0, 3)];
  // The search must end, because `pick` came from one of these fields.
  int store = 0;  // the first field naming the template: one store for each template
  while (templates[store]->get() != &pick) ++store;
  eng::GameObject* cloud = kept_[store].take(world(), pick);
  cloud->transform().set_parent(&transform(), true);
  // Draws start at 1 to clear the zero bounds that cloud_self::update() tests. `clusterx` must be
  // greater than kLaterCloudX, or a later cloud starts outside the box.
  const float x = initial ? random.range(1.0f, clusterx) : kLaterCloudX;
  const float y = random.range(1.0f, clustery);
  const float z = random.range(1.0f, clusterz);
  cloud->transform().set_local_position(eng::Vec3(x, y, z));
  new_cloud = cloud;
  ++cloud_count_cur;
}

void cloud_behav::cloud_left(eng::GameObject& cloud) {
  for (eng::TemplatePool& kept : kept_)
    if (kept.put_back(*this, cloud)) return;
  world().destroy(&cloud);  // not one of ours
}

void cloud_behav::reflect(eng::Reflector<cloud_behav>& r) {
  r.field<&cloud_behav::cloud_1>("cloud_1")
      .field<&cloud_behav::cloud_2>("cloud_2")
      .field<&cloud_behav::cloud_3>("cloud_3")
      .field<&cloud_behav::clusterx>("clusterx")
      .field<&cloud_behav::clustery>("clustery")
      .field<&cloud_behav::clusterz>("clusterz")
      .field<&cloud_behav::cloud_count_max>("cloud_count_max")
      .field<&cloud_behav::cloud_count_cur>("cloud_count_cur")
      .field<&cloud_behav::spawn_interval>("spawn_interval")
      .field<&cloud_behav::spawn>("spawn")
      .field<&cloud_behav::new_cloud>("new_cloud");
}

void cloud_self::start() {
  effects_detail::seed_from_clock(world());
  eng::Transform* parent = transform().parent();
  cld_behav = parent ? parent->game_object().get_component<cloud_behav>() : nullptr;
  prt_sys = get_component<eng::ParticleSystem>();
  eng::Random& random = world().random();
  eng::ParticleSystem& ps = *prt_sys;
  ps.startSize = static_cast<float>(random.range(900, 2500));
  // The particles' rotation is the one about the view axis: (0, 0, z).
  ps.startRotation = static_cast<float>(random.range(1, 270));
}

void cloud_self::update() {
  transform().translate(eng::Vec3(speed, 0.0f, speed * delta_time()), eng::Space::Self);
  const eng::Vec3& at = transform().local_position();
  cloud_behav& field = *cld_behav;
  // Height is not tested, as the drift has no part along the cloud's own y. A cloud exactly on a
  // bound counts as outside.
  const bool inside = at.x > 0.0f && at.x < field.clusterx && at.z > 0.0f && at.z < field.clusterz;
  if (inside) return;
  // The slot is freed here and not in cloud_left(), so any other caller of cloud_left() has to
  // lower the count itself.
  --field.cloud_count_cur;
  field.cloud_left(game_object());
}

void cloud_self::reflect(eng::Reflector<cloud_self>& r) {
  r.field<&cloud_self::speed>("speed").field<&cloud_self::cld_behav>("cld_behav").field<&cloud_self::prt_sys>("prt_sys");
}

}  // namespace game
