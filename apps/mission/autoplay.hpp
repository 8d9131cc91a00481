// The autoplay player: plays a level the way a person would, with one finger
// on the on-screen stick, pedal and buttons, delivered through the input
// layer. It looks at the world as a person looks at the screen (where the
// active checkpoint, the player and the car are, which buttons are shown, which
// way the camera faces) and never calls game behaviours or changes the world.
// Everything it does is touch input, so a recording of an autoplay run
// replays to the same timeline. docs/RUNNER.md, "Autoplay".
#pragma once

#include "apps/mission/autoplay_freeplay.hpp"
#include "apps/mission/autoplay_stations.hpp"
#include "apps/mission/autoplay_school.hpp"
#include "apps/mission/autoplay_surf.hpp"
#include "apps/mission/autoplay_horror.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace eng {
class BoxCollider;
class Camera;
namespace ui {
class Canvas;
class EventSystem;
class RectTransform;
class Selectable;
}  // namespace ui
}  // namespace eng

namespace game {
class CheckPointSystem;
class parkingsystem;
}  // namespace game

namespace mission {

class ActivityPlayer;

// The autoplay's finger: touch events written after a frame, delivered at the
// start of the next one. A fixed buffer; nothing allocates per frame.
class AutoplayInput final : public eng::InputSource {
 public:
  void write(const eng::InputEvent& event);
  void poll(const eng::InputFrame& frame, eng::InputSink& out) override;

 private:
  std::array<eng::InputEvent, 8> pending_{};
  std::size_t count_ = 0;
};

class Autoplay {
 public:
  // Adds the autoplay's input source to `input`.
  explicit Autoplay(eng::Input& input);
  ~Autoplay();
  Autoplay(const Autoplay&) = delete;
  Autoplay& operator=(const Autoplay&) = delete;

  // Resolves the level's HUD, checkpoints, player, vehicles, bays and cameras
  // by name and type, once per scene load. A scene that is no level leaves
  // nothing resolved and the autoplay idle.
  void scene_loaded(eng::World& world);
  // Looks at the world after a frame and moves the finger for the next one.
  void after_frame(eng::World& world);

  // The level ended (a success or fail popup is up, or on the free-play map
  // the station's result line): the finger is lifted
  // and the autoplay does nothing more until the next scene load.
  bool finished() const { return finished_; }
  // Whether the finger is on the screen.
  bool touching() const { return hold_ != Hold::None; }

 private:
  // A HUD object by name, with the canvases above it (shown only while all
  // of them are enabled).
  struct Control {
    eng::Ref<eng::GameObject> object;
    eng::Ref<eng::ui::RectTransform> rect;
    eng::Ref<eng::ui::Selectable> selectable;
    std::array<eng::Ref<eng::ui::Canvas>, 4> canvases{};
    std::uint64_t last_tap = 0;
    int taps = 0;  // since it was last hidden
  };
  enum Name : std::size_t {
    StartOK, CutSceneSkip, LevelUp, LevelFail, BarrelFail,
    Action, Continue, Exit, Door, KeyPick, Hit, SitIn, GetOut,
    Stick, VehicleStick, BrakePedal,
    Result,  // the free-play map's result line
    kNameCount
  };
  enum class Hold { None, Tap, Stick, Pedal, Station, School };
  // What the finger should do this frame for getting about.
  struct Move {
    Hold hold = Hold::None;
    Name on = Stick;
    eng::Vec2 offset{0.0f};  // from the stick's rest centre, pixels
  };
  // An object with its box volume, resolved at the scene load.
  struct Volume {
    eng::Ref<eng::GameObject> object;
    eng::Ref<eng::BoxCollider> box;
  };
  // What is looked at in a frame: an object and its box (null: none).
  struct Place {
    const eng::GameObject* object = nullptr;
    const eng::BoxCollider* box = nullptr;
  };
  template <typename T>
  struct Spot {
    eng::Ref<T> behaviour;
    eng::Ref<eng::BoxCollider> box;
  };

  static void resolve(Control& c, eng::GameObject& o);
  bool shown(Name n) const { return shown(controls_[n]); }
  bool tappable(Name n) const { return tappable(controls_[n]); }
  bool hits(Name n, eng::Vec2 at) const { return hits(controls_[n], at); }
  bool shown(const Control& c) const;
  bool tappable(const Control& c) const;
  bool hits(const Control& c, eng::Vec2 at) const;
  Control* due_button(eng::World& world);
  Move walk(const eng::Vec3& from, Place target, bool solid) const;
  Move steer(const eng::Vec3& from, const eng::Vec3& to) const;
  Move drive(eng::World& world, eng::GameObject& car, Place target);
  eng::GameObject* player() const;
  eng::GameObject* vehicle() const;
  const Spot<game::CheckPointSystem>* checkpoint() const;
  const Spot<game::parkingsystem>* bay() const;
  const eng::Camera* camera() const;
  void track_checkpoint(eng::World& world, const Spot<game::CheckPointSystem>* spot, const eng::Vec3& at);

  // --- Chases, fights and the cannon (autoplay_chase.cpp) ---
  void chase_loaded(eng::World& world);
  // The chase levels' own button to tap now, if any.
  Control* chase_button(eng::World& world);
  // While a chase is on (its ram bar shown): the car's move at the fleeing car.
  bool chase_drive(eng::World& world, eng::GameObject& car, Move& move);
  struct Chase {
    Control fight, hit, cannon, left, right, aim, fire, bar;
    eng::Ref<eng::GameObject> thug, getaway;
    bool backing = false;  // backing off after a ram, to come in again
    double backing_since = 0.0;
    double cannon_since = -1.0;  // when the cannon button came up
  };
  Chase chase_{};

  void begin(eng::Vec2 at, Hold hold);
  void move_to(eng::Vec2 at);
  void lift();
  // Carries out a plan of a level kind's own player.
  void follow(const FingerPlan& plan);

  eng::Input& input_;
  AutoplayInput* source_ = nullptr;
  // The players of activity screens (autoplay_activity.hpp), asked in order.
  std::array<std::unique_ptr<ActivityPlayer>, 5> activities_;
  eng::ui::EventSystem* events_ = nullptr;
  bool resolved_ = false;
  bool finished_ = false;

  std::array<Control, kNameCount> controls_{};
  std::vector<Spot<game::CheckPointSystem>> checkpoints_;
  std::vector<Spot<game::parkingsystem>> bays_;
  std::vector<eng::Ref<eng::Camera>> cameras_;
  std::vector<Volume> players_;
  std::vector<Volume> vehicles_;
  StationPlayer stations_;  // the station activities' buttons
  SchoolPlayer school_;  // the school's screens: buttons, drags, the quiz
  HorrorPlayer horror_;  // the morgue's item chain: the bag, the picks, the doors
  bool start_seen_ = false;  // the start button came up (the chain waits until it went)
  eng::Tag checkpoint_tag_;

  // The level kinds with a player of their own.
  SurfAutoplay surf_;
  SkateAutoplay skate_;
  // The map's stations played by getting about, and the key one of them holds.
  FreePlayPlayer freeplay_;
  eng::Key key_ = eng::Key::None;
  void hold_key(eng::Key key);

  // The finger.
  Hold hold_ = Hold::None;
  Name held_ = Stick;
  eng::Vec2 rest_{0.0f};  // the held stick's centre when the finger landed
  eng::Vec2 at_{0.0f};

  // The checkpoint being stood in, and the one stood in long enough without
  // anything happening: the last of a chain stays up when it is done.
  eng::Ref<game::CheckPointSystem> inside_;
  double inside_since_ = 0.0;
  eng::Ref<game::CheckPointSystem> spent_;
  eng::Ref<game::CheckPointSystem> heading_;  // the checkpoint gone for (for the verbose log)

  // The car's recent positions, for its speed over the last moment (the
  // physics steps at its own rate, so one frame may see no move at all).
  static constexpr std::size_t kSpeedWindow = 64;
  eng::Ref<eng::GameObject> car_seen_;
  std::array<eng::Vec3, kSpeedWindow> car_at_{};
  std::array<double, kSpeedWindow> car_time_{};
  std::size_t car_samples_ = 0;
  float car_speed_ = 0.0f;
  bool braking_ = false;
};

}  // namespace mission
