#include "apps/mission/autoplay_horror.hpp"

#include "apps/mission/autoplay_screen.hpp"
#include "engine/core/log.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/widgets.hpp"
#include "game/action/inventory.hpp"
#include "game/action/item_chain.hpp"
#include "game/checkpoints/doors.hpp"

#include <cmath>
#include <string_view>

namespace mission {

namespace {

using screen::drawn;
using screen::label_of;
using screen::pressable;

// Frames between two taps: the screen answers the first before the next.
constexpr std::uint64_t kTapGap = 6;
// Close enough to a place to be in its volume.
constexpr float kThere = 0.6f;
// How far to step back out of a place to come in again.
constexpr float kStepOut = 3.5f;

float flat_distance(const eng::Vec3& a, const eng::Vec3& b) {
  const float dx = a.x - b.x, dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

template <typename T>
eng::GameObject* object_with(eng::World& world) {
  for (eng::GameObject* o : world.objects())
    if (o->get_component<T>() && o->active_in_hierarchy()) return o;
  return nullptr;
}

// The pick button a place offers: the item's zone shows it.
eng::GameObject* zone_button(eng::GameObject& item) {
  for (eng::Transform* c : item.transform().children())
    if (auto* zone = c->game_object().get_component<game::doorclose>(); zone && zone->hand) return &zone->hand->game_object();
  return nullptr;
}

}  // namespace

void HorrorPlayer::scene_loaded(eng::World& world) {
  active_ = false;
  steps_.clear();
  at_ = 0;
  wanted_.reset();
  tapped_ = 0;
  stepping_out_ = false;
  eng::GameObject* inv_object = object_with<game::inventory>(world);
  if (!inv_object) return;
  const game::inventory& inv = *inv_object->get_component<game::inventory>();
  eng::GameObject* door = object_with<game::morguelockeddoor>(world);
  eng::GameObject* patient = object_with<game::firstaidgive>(world);
  eng::GameObject* fuse_box = object_with<game::fuseplce>(world);
  eng::GameObject* altar = object_with<game::bloodbowldrop>(world);
  eng::GameObject* home = object_with<game::lastmission>(world);
  if (!door || !patient || !fuse_box || !altar || !home) return;
  // The bag's button and, in the bag, the torch: read off their labels.
  for (eng::GameObject* o : world.objects()) {
    if (!o->get_component<eng::ui::Button>()) continue;
    const std::string_view text = label_of(*o);
    const eng::Transform* up = o->transform().parent();
    const bool in_bag = up && &up->game_object() == inv.inventrypanel.get();
    if (text == "Bag") bag_ = o;
    else if (text == "Torch" && in_bag) torch_ = o;
  }
  panel_ = inv.inventrypanel;
  if (!bag_ || !torch_) return;
  const auto item = [&](const eng::Ref<eng::GameObject>& world_item, const eng::Ref<eng::ui::Button>& take) {
    return Step{world_item, zone_button(*world_item), take ? &take->game_object() : nullptr, false};
  };
  const auto place = [](eng::GameObject* where, eng::GameObject* button) { return Step{where, button, nullptr, false}; };
  steps_ = {
      item(inv.key1, inv.Key1btn),
      item(inv.spear, nullptr),  // the key stays in the hand for the door
      place(door, door->get_component<game::morguelockeddoor>()->hand.get()),
      item(inv.axe, inv.axepanelbtn),
      item(inv.firsaidbox, inv.firstaidpanelbtn),
      place(patient, patient->get_component<game::firstaidgive>()->firstaidaction.get()),
      item(inv.fuse, inv.fusepanelbtn),
      place(fuse_box, fuse_box->get_component<game::fuseplce>()->btn.get()),
      item(inv.bloodbowl, inv.bloodbowlpanelinhand),
      place(altar, inv.blooddropbtn.get()),
      Step{home, home->get_component<game::lastmission>()->lastbtn.get(), &inv.firstaidpanelbtn->game_object(), true},
  };
  for (const Step& s : steps_)
    if (!s.place || !s.button) {
      steps_.clear();
      return;
    }
  active_ = true;
  eng::Log::info("autoplay: {} steps of the item chain", steps_.size());
}

HorrorMove HorrorPlayer::tap(const eng::GameObject& button, std::uint64_t frame) {
  tapped_ = frame;
  const auto* rect = button.get_component<eng::ui::RectTransform>();
  return {HorrorMove::Tap, rect ? rect->screen_rect().center() : eng::Vec2(0.0f), {}};
}

HorrorMove HorrorPlayer::look(const eng::Vec3& me, bool free) {
  if (!active_) return {};
  // Counted here: the frame count stands still while the game is paused.
  const std::uint64_t frame = ++looks_;
  if (frame - tapped_ < kTapGap) return {HorrorMove::Wait};
  const bool panel_open = drawn(panel_.get());

  // Taking into the hand: open the bag, tap the item; with nothing to take
  // (or once it is taken), the torch closes the bag.
  // A tap waits for the finger to come off the stick.
  constexpr HorrorMove kLift{HorrorMove::Wait};
  if (wanted_) {
    if (!panel_open) return pressable(bag_.get()) && free ? tap(*bag_, frame) : kLift;
    if (!free) return kLift;
    eng::GameObject* want = wanted_.get();
    wanted_.reset();
    if (pressable(want)) return tap(*want, frame);
  }
  if (panel_open) return free ? tap(*torch_, frame) : kLift;
  if (at_ >= steps_.size()) return {HorrorMove::Wait};

  Step& step = steps_[at_];
  if (pressable(step.button.get())) {
    if (!free) return kLift;
    wanted_ = step.take_first ? nullptr : step.take;
    ++at_;
    stepping_out_ = false;
    return tap(*step.button, frame);
  }
  // Not there yet (an item the chain has not shown waits for it).
  eng::GameObject* where = step.place.get();
  if (!where || !where->active_in_hierarchy()) return {HorrorMove::Wait};
  const eng::Vec3 target = where->transform().position();
  if (stepping_out_) {
    const eng::Vec3 out{target.x, target.y, target.z - kStepOut};
    if (flat_distance(me, out) > kThere) return {HorrorMove::Walk, {}, out};
    stepping_out_ = false;
  }
  if (flat_distance(me, target) > kThere) return {HorrorMove::Walk, {}, target};
  // Standing there and the button does not come: first the thing it wants
  // in the hand, then in again.
  if (step.take_first && step.take) {
    wanted_ = step.take;
    stepping_out_ = true;
    return {HorrorMove::Wait};
  }
  return {HorrorMove::Wait};
}

}  // namespace mission
