// Jointed figures: the states of a figure's animator advance every frame,
// its joints are posed only when something is about to draw them (the
// window calls World::prepare_draw), and what is drawn is the pose of that
// moment. Animators that move anything else move it every frame.
#include "anim_fixture.hpp"

#include "engine/anim/rig.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/assets.hpp"
#include "engine/scene/scene.hpp"

namespace {

using test::ControllerBuilder;

const char* kAssets = R"([
  {"type": "Template", "name": "Stick", "objects": [
    {"id": 1, "name": "Figure"},
    {"id": 2, "name": "Hips", "parent": 1, "position": [0, 0.9, 0]},
    {"id": 3, "name": "Leg", "parent": 2, "position": [0.1, -0.4, 0]}]}
])";

class Figures : public test::AnimFixture {
 protected:
  Figures() {
    eng::register_scene_classes();
    eng::SceneReport report;
    EXPECT_TRUE(assets.load(eng::Json::parse(kAssets), "figures.assets.json", "assets", report)) << report.to_string();
  }
  // A looping 2 s walk that turns `leg` from 0 to 80 degrees and moves the
  // object `root` (its own transform, "") 1 m a second along x.
  std::unique_ptr<eng::AnimatorController> walk(const std::string& leg, bool move_root = false) {
    ControllerBuilder b;
    b.state("Walk", 2.0f, /*loop=*/true).event(1.0f, "stepped");
    auto c = std::make_unique<eng::AnimationClip>();
    c->name = "Walk";
    c->length = 2.0f;
    c->curves.push_back({leg, "rotation", {{0, {0, 0, 0}}, {2, {0, 80, 0}}}});
    if (move_root) c->curves.push_back({"", "position", {{0, {0, 0, 0}}, {2, {2, 0, 0}}}});
    b.c->layers.back().states.back().clip = c.get();
    clips.push_back(std::move(c));
    return b.build();
  }
  // An animated object carrying a Rig of the stick figure.
  eng::Animator* figure(const std::string& name) {
    eng::GameObject* o = make(name);
    o->set_active(false);  // the rig builds its figure when the object wakes
    auto* a = o->add_component<eng::Animator>();
    controllers.push_back(walk("Leg"));
    a->set_controller(controllers.back().get());
    o->add_component<eng::Rig>()->model = assets.get<eng::Template>("Stick");
    o->set_active(true);
    return a;
  }
  static float yaw_of(const eng::Animator& a) {
    const eng::Transform* leg = a.game_object().transform().find("Figure/Hips/Leg");
    return leg ? leg->local_euler_angles().y : -1000.0f;
  }
  eng::AssetLibrary assets;
  std::vector<std::unique_ptr<eng::AnimationClip>> clips;
};

TEST_F(Figures, AFigureIsPosedOnlyWhenDrawnAndThenShowsThePoseOfThatMoment) {
  eng::Animator* drawn = figure("drawn");      // drawn every frame
  eng::Animator* unseen = figure("unseen");    // drawn now and then
  eng::Animator* plain = animated(walk("Leg", /*move_root=*/true), "door");  // no figure: a gameplay object
  eng::GameObject* leg = make("Leg", &plain->game_object());
  auto draw_frames = [&](int n) {
    for (int i = 0; i < n; ++i) {
      world.step();
      drawn->pose();
    }
  };
  draw_frames(30);  // 0.5 s
  EXPECT_TRUE(drawn->poses_only_when_drawn());
  EXPECT_TRUE(unseen->poses_only_when_drawn());
  EXPECT_FALSE(plain->poses_only_when_drawn());
  // Nobody drew the second figure: its joints stand at rest, its state ran on.
  EXPECT_NEAR(yaw_of(*unseen), 0.0f, 1e-3f);
  EXPECT_NEAR(unseen->current_state().normalized_time, 0.25f, 1e-3f);
  // What is not a figure moves every frame, drawn or not.
  EXPECT_NEAR(leg->transform().local_euler_angles().y, 20.0f, 1e-2f);
  EXPECT_NEAR(plain->transform().position().x, 0.5f, 1e-3f);
  EXPECT_NEAR(yaw_of(*drawn), 20.0f, 1e-2f);

  // Drawn after a while: the pose of this moment, the same as the one drawn all along.
  world.prepare_draw();
  EXPECT_NEAR(yaw_of(*unseen), 20.0f, 1e-2f);
  draw_frames(45);  // 1.25 s: past the first cycle's turn back
  EXPECT_NEAR(yaw_of(*unseen), 20.0f, 1e-2f) << "not drawn since";
  world.prepare_draw();
  EXPECT_NEAR(yaw_of(*unseen), yaw_of(*drawn), 1e-3f);
  EXPECT_NEAR(yaw_of(*unseen), 50.0f, 1e-2f);
  // Switched off while it stands in the level: it keeps the pose it reached.
  draw_frames(6);
  unseen->set_enabled(false);
  EXPECT_NEAR(yaw_of(*unseen), yaw_of(*drawn), 1e-3f);
  world.step();
  world.prepare_draw();
  EXPECT_NEAR(yaw_of(*unseen), 54.0f, 1e-2f) << "a switched-off animator does not move";
}

// One animator may move a figure's joints, things that are only drawn and
// things the game reads: each curve is applied by what it moves. Joints and
// drawn-only things wait for a draw; the rest moves every frame.
TEST_F(Figures, EachCurveIsAppliedByWhatItMoves) {
  eng::GameObject* o = make("rider");
  o->set_active(false);
  auto* a = o->add_component<eng::Animator>();
  ControllerBuilder b;
  b.state("Ride", 2.0f, /*loop=*/true);
  auto c = std::make_unique<eng::AnimationClip>();
  c->name = "Ride";
  c->length = 2.0f;
  const std::vector<std::string> moved = {"Leg", "Face", "Gate", "Lamp", "Marker"};
  for (const std::string& path : moved) c->curves.push_back({path, "rotation", {{0, {0, 0, 0}}, {2, {0, 80, 0}}}});
  b.c->layers.back().states.back().clip = c.get();
  clips.push_back(std::move(c));
  controllers.push_back(b.build());
  a->set_controller(controllers.back().get());
  o->add_component<eng::Rig>()->model = assets.get<eng::Template>("Stick");
  // Face: a renderer and a renderer below it (only seen). Gate: a renderer and
  // a behaviour below it. Lamp: a renderer beside a behaviour. Marker: bare.
  eng::GameObject* face = make("Face", o);
  face->add_component<eng::MeshRenderer>();
  make("Nose", face)->add_component<eng::MeshRenderer>();
  eng::GameObject* gate = make("Gate", o);
  gate->add_component<eng::MeshRenderer>();
  make("Latch", gate)->add_component<eng::Animator>();
  eng::GameObject* lamp = make("Lamp", o);
  lamp->add_component<eng::MeshRenderer>();
  lamp->add_component<eng::Animator>();
  make("Marker", o);
  o->set_active(true);
  const auto yaw = [&](const std::string& name) {
    const eng::Transform* t = name == "Leg" ? o->transform().find("Figure/Hips/Leg") : o->transform().find(name);
    return t ? t->local_euler_angles().y : -1000.0f;
  };
  world.step_frames(30);  // 0.5 s: 20 degrees
  EXPECT_EQ(a->drawn_channel_count(), 2);  // the leg and the face
  EXPECT_EQ(a->live_channel_count(), 3);
  EXPECT_FALSE(a->poses_only_when_drawn());
  for (const char* name : {"Leg", "Face"}) EXPECT_NEAR(yaw(name), 0.0f, 1e-3f) << name << " is only seen";
  for (const char* name : {"Gate", "Lamp", "Marker"}) EXPECT_NEAR(yaw(name), 20.0f, 1e-2f) << name;
  world.prepare_draw();
  for (const std::string& name : moved) EXPECT_NEAR(yaw(name), 20.0f, 1e-2f) << name;
  // Undrawn for a while, then drawn: the pose of that moment.
  world.step_frames(45);  // 1.25 s: 50 degrees
  EXPECT_NEAR(yaw("Face"), 20.0f, 1e-2f);
  EXPECT_NEAR(yaw("Gate"), 50.0f, 1e-2f);
  world.prepare_draw();
  for (const std::string& name : moved) EXPECT_NEAR(yaw(name), 50.0f, 1e-2f) << name;
  // A behaviour added below what was only seen: bound again, it moves every frame.
  make("Hook", face)->add_component<eng::Animator>();
  a->rebind();
  world.step_frames(6);
  EXPECT_EQ(a->drawn_channel_count(), 1);
  EXPECT_NEAR(yaw("Face"), 54.0f, 1e-2f);
  EXPECT_NEAR(yaw("Leg"), 50.0f, 1e-2f);
}

// A curve that some state leaves alone keeps what was last applied when that
// state plays, so it cannot wait for a draw: a flag hoisted up its pole stays
// at the top while the next state only flutters the cloth, drawn or not.
TEST_F(Figures, ACurveSomeStateLeavesAloneAppliesEveryFrame) {
  eng::GameObject* flag = make("flag");
  make("Cloth", flag)->add_component<eng::MeshRenderer>();
  flag->add_component<eng::MeshRenderer>();
  auto* a = flag->add_component<eng::Animator>();
  ControllerBuilder b;
  b.state("Hoist", 1.0f).state("Fly", 1.0f, /*loop=*/true).transition("Hoist", "Fly", {}, 0.0f, /*exit=*/true, 1.0f);
  auto hoist = std::make_unique<eng::AnimationClip>();
  hoist->name = "Hoist";
  hoist->length = 1.0f;
  hoist->curves.push_back({"", "position", {{0, {0, 0, 0}}, {1, {0, 5, 0}}}});
  hoist->curves.push_back({"Cloth", "rotation", {{0, {0, 0, 0}}}});
  auto fly = std::make_unique<eng::AnimationClip>();
  fly->name = "Fly";
  fly->length = 1.0f;
  fly->curves.push_back({"Cloth", "rotation", {{0, {0, 0, 0}}, {0.5f, {0, 30, 0}}, {1, {0, 0, 0}}}});
  b.c->layers.back().states[0].clip = hoist.get();
  b.c->layers.back().states[1].clip = fly.get();
  clips.push_back(std::move(hoist));
  clips.push_back(std::move(fly));
  controllers.push_back(b.build());
  a->set_controller(controllers.back().get());
  world.step_frames(90);  // up in 1 s, then half a second of flying
  EXPECT_EQ(a->drawn_channel_count(), 1) << "the cloth, which both states key";
  EXPECT_NEAR(flag->transform().position().y, 5.0f, 0.1f) << "at the top, never drawn";
  world.prepare_draw();
  EXPECT_NEAR(flag->transform().position().y, 5.0f, 0.1f);
  EXPECT_NEAR(flag->transform().find("Cloth")->local_euler_angles().y, 30.0f, 1.0f);
}

// The events of a figure's states fire every frame, drawn or not.
struct Stepper : eng::Behaviour {
  int steps = 0;
  void stepped() { ++steps; }
  static void reflect(eng::Reflector<Stepper>& r) { r.op<&Stepper::stepped>("stepped"); }
};

TEST_F(Figures, TheEventsOfAnUndrawnFigureStillFire) {
  eng::Registry::global().add<Stepper>();
  eng::Animator* a = figure("walker");
  auto* s = a->game_object().add_component<Stepper>();
  world.step_frames(60 * 5);  // 5 s: a step at 1 s and 3 s, and at 5 s at the earliest
  EXPECT_TRUE(a->poses_only_when_drawn());
  EXPECT_GE(s->steps, 2);
  EXPECT_LE(s->steps, 3);
  EXPECT_NEAR(yaw_of(*a), 0.0f, 1e-3f);
}

}  // namespace
