// Clips with curves: sampling, a state's clip moving the transforms below the
// animator, cross-fades, blends by float parameters, layers, faults.
#include "anim_fixture.hpp"

#include <glm/gtc/epsilon.hpp>

namespace {

using test::ControllerBuilder;
using test::when;

// Builds a curve in the order path, property, keys. Paths are looked up from the animator's
// object: "" is that object itself, and a bare "Leg" reaches the joint although it sits below
// "Hips".
eng::AnimationCurve curve(const std::string& path, const std::string& prop, std::vector<eng::Keyframe> keys) {
  return {path, prop, std::move(keys)};
}

class Curves : public test::AnimFixture {
 protected:
  // A clip owned by the fixture.
  eng::AnimationClip* clip(const std::string& name, float length, std::vector<eng::AnimationCurve> curves) {
    // Each clip lives in its own allocation, so the pointer handed to a state stays valid while
    // the vector grows.
    auto c = std::make_unique<eng::AnimationClip>();
    c->name = name;
    c->length = length;
    c->curves = std::move(curves);
    clips.push_back(std::move(c));
    return clips.back().get();
  }
  // The last state added plays `c`.
  static void plays(ControllerBuilder& b, eng::AnimationClip* c) { b.c->layers.back().states.back().clip = c; }
  // A figure with a "Leg" joint below a "Hips" joint; the animator is on the root.
  eng::Animator* figure(ControllerBuilder& b) {
    // The joints are made after the animator has its controller, so the tests rely on curves
    // finding their targets by the first update, not at set-up.
    eng::Animator* a = animated(b.build());
    hips = make("Hips", &a->game_object());
    leg = make("Leg", hips);
    // The rest x of 0.1 differs from each leg x the tests expect, so a leg that no curve moved
    // cannot pass for a moved one.
    leg->transform().set_local_position({0.1f, -0.5f, 0});
    return a;
  }
  float leg_x() const { return leg->transform().local_position().x; }
  float leg_yaw() const { return leg->transform().local_euler_angles().y; }
  std::vector<std::unique_ptr<eng::AnimationClip>> clips;
  eng::GameObject* hips = nullptr;
  eng::GameObject* leg = nullptr;
};

TEST(CurveSampling, KeysInterpolateAndHoldAtTheEnds) {
  eng::AnimationClip c;
  c.length = 2.0f;
  c.curves = {curve("a", "position", {{0.0f, {0, 0, 0}}, {1.0f, {2, 4, 0}}, {2.0f, {2, 0, 0}}}),
              curve("b", "rotation", {{0.0f, {0, 0, 0}}, {2.0f, {0, 90, 0}}})};
  const auto& s = c.sampled();
  ASSERT_EQ(s.curves.size(), 2u);
  struct Case {
    float t;
    eng::Vec3 pos;
    float yaw;
  };
  // Times before the first key and after the last one hold the end values, as at -1 s and 3 s. In
  // between the mix is linear: 1.5 s is half way from (2, 4) to (2, 0), giving (2, 2), and the yaw
  // gains 45 degrees a second, giving 67.5.
  for (const Case& k : {Case{-1.0f, {0, 0, 0}, 0}, Case{0.5f, {1, 2, 0}, 22.5f}, Case{1.0f, {2, 4, 0}, 45},
                        Case{1.5f, {2, 2, 0}, 67.5f}, Case{3.0f, {2, 0, 0}, 90}}) {
    const eng::Vec4 p = eng::sample_curve(s.curves[0], k.t);
    EXPECT_NEAR(p.x, k.pos.x, 1e-5f) << k.t;
    EXPECT_NEAR(p.y, k.pos.y, 1e-5f) << k.t;
    const eng::Vec4 q = eng::sample_curve(s.curves[1], k.t);
    // Rotation keys are written as Euler degrees but sampled as a quaternion packed x, y, z, w.
    // The Quat constructor takes w first, hence the reordering.
    EXPECT_NEAR(eng::math::euler_angles(eng::Quat(q.w, q.x, q.y, q.z)).y, k.yaw, 1e-3f) << k.t;
  }
}

TEST(CurveSampling, FaultsNameTheCurveAndKeyAndLeaveTheCurveOut) {
  struct Case {
    eng::AnimationCurve c;
    std::string fault;
  };
  // Key times must strictly increase, so an equal time is a fault as well. No length is set on the
  // clips below, and the last message shows that they then last 1 s.
  const std::vector<Case> cases = {
      {curve("a", "colour", {{0, {}}}), "curves[0].property: unknown property \"colour\""},
      {curve("a", "position", {}), "curves[0].keys: a curve needs at least one key"},
      {curve("a", "position", {{0.5f, {}}, {0.5f, {}}}), "curves[0].keys[1].t: key at 0.5 s does not follow"},
      {curve("a", "scale", {{0, {}}, {3, {}}}), "curves[0].keys[1].t: key at 3 s is outside the clip (0 to 1 s)"},
  };
  for (const Case& k : cases) {
    eng::AnimationClip c;
    c.curves = {k.c};
    const std::vector<std::string> faults = c.check();
    ASSERT_EQ(faults.size(), 1u) << k.fault;
    // A search that may only match at position 0 is a "starts with" test: the message may go on
    // after the expected text.
    EXPECT_EQ(faults[0].rfind(k.fault, 0), 0u) << faults[0];
    EXPECT_TRUE(c.sampled().curves.empty());
  }
}

TEST_F(Curves, AStateMovesTheJointsNamedByItsCurvesAndLoops) {
  ControllerBuilder b;
  b.state("Walk", 1.0f, /*loop=*/true);
  plays(b, clip("Walk", 2.0f,
                {curve("Leg", "position", {{0, {0, -0.5f, 0}}, {1, {1, -0.5f, 0}}, {2, {0, -0.5f, 0}}}),
                 curve("Hips/Leg", "rotation", {{0, {0, 0, 0}}, {2, {0, 80, 0}}})}));
  eng::Animator* a = figure(b);
  a->update_by(0.5f);
  // One joint, two channels: the bare name and the full path both lead to the leg, one for its
  // position and one for its rotation.
  EXPECT_EQ(a->bound_channel_count(), 2);
  EXPECT_NEAR(leg_x(), 0.5f, 1e-4f);  // the state's length is the clip's (2 s)
  EXPECT_NEAR(leg_yaw(), 20.0f, 1e-2f);
  a->update_by(1.0f);
  EXPECT_NEAR(leg_x(), 0.5f, 1e-4f);  // 1.5 s: on the way back
  a->update_by(1.0f);                 // 2.5 s: the second cycle
  EXPECT_NEAR(leg_x(), 0.5f, 1e-4f);
  // The yaw turns 40 degrees a second. 2.5 s wraps to 0.5 s in the 2 s clip, so it reads 20 again,
  // not 100.
  EXPECT_NEAR(leg_yaw(), 20.0f, 1e-2f);
}

TEST_F(Curves, MissingTargetsAreSkippedAndADestroyedJointIsLetGo) {
  ControllerBuilder b;
  b.state("Walk", 1.0f, true);
  // A curve with a single key gives that value at every time, so the leg stands at 3 whatever the
  // moment. The curve for "Nobody" finds no target and is not counted as bound.
  plays(b, clip("Walk", 1.0f, {curve("Nobody", "position", {{0, {1, 1, 1}}}), curve("Leg", "position", {{0, {3, 0, 0}}})}));
  eng::Animator* a = figure(b);
  a->update_by(0.1f);
  EXPECT_EQ(a->bound_channel_count(), 1);
  EXPECT_FLOAT_EQ(leg_x(), 3.0f);
  world.destroy(leg);
  world.step_frames(1);
  a->update_by(0.1f);  // no crash: the joint is gone
  EXPECT_EQ(a->bound_channel_count(), 0);
}

TEST_F(Curves, ACrossFadeMixesTheTwoClipsByTheFadesProgress) {
  ControllerBuilder b;
  b.trigger("go").state("A", 1.0f, true);
  plays(b, clip("A", 1.0f, {curve("Leg", "position", {{0, {0, 0, 0}}})}));
  b.state("B", 1.0f, true);
  plays(b, clip("B", 1.0f, {curve("Leg", "position", {{0, {4, 0, 0}}})}));
  b.transition("A", "B", {when("go")}, 1.0f, false, 1, /*fixed=*/true);
  eng::Animator* a = figure(b);
  a->update_by(0.1f);
  EXPECT_FLOAT_EQ(leg_x(), 0.0f);
  a->set_trigger("go");
  // This update only begins the fade and adds nothing to its progress: 0.01 s of a 1 s fade would
  // shift x by 0.04, far beyond the tolerance below.
  a->update_by(0.01f);  // the transition starts
  // Each 0.25 s adds a quarter of the way from A's 0 to B's 4.
  for (float expect : {1.0f, 2.0f, 3.0f}) {
    a->update_by(0.25f);
    EXPECT_NEAR(leg_x(), expect, 1e-3f);
  }
  // Progress would be 1.25, past the end, so B stands alone and is the current state.
  a->update_by(0.5f);
  EXPECT_FLOAT_EQ(leg_x(), 4.0f);
  EXPECT_EQ(current(*a), "B");
}

TEST_F(Curves, BlendWeightsFollowTheParameters) {
  // Idle in the middle, four directions around it (a 2-D blend), and a 1-D
  // blend of slow and fast along one parameter.
  auto at = [&](const char* n, float x) { return clip(n, 1.0f, {curve("Leg", "position", {{0, {x, 0, 0}}})}); };
  ControllerBuilder b;
  b.real("x").real("y").real("speed");
  b.state("Move", 1.0f, true);
  // A reference into the builder's own containers: it is filled in before the next layer is added,
  // which could move the states.
  auto& s = b.c->layers.back().states.back();
  // Naming both parameters makes the blend two-dimensional; "Pace" below sets blendX alone and
  // blends along one line. Each motion is a clip followed by its x and y position.
  s.blendX = "x";
  s.blendY = "y";
  s.motions = {{at("Idle", 0), 0, 0}, {at("Fwd", 10), 0, 1}, {at("Back", -10), 0, -1}, {at("Left", -20), -1, 0},
               {at("Right", 20), 1, 0}};
  b.layer("Speed").state("Pace", 1.0f, true);
  auto& p = b.c->layers.back().states.back();
  p.blendX = "speed";
  p.motions = {{clip("Slow", 1.0f, {curve("Hips", "position", {{0, {0, 1, 0}}})}), 0, 0},
               {clip("Fast", 1.0f, {curve("Hips", "position", {{0, {0, 3, 0}}})}), 2, 0}};
  eng::Animator* a = figure(b);
  struct Case {
    float x, y, speed;
    float leg, hips;
  };
  // Between two motions the weights are linear: y = 0.5 is half Idle and half Fwd, so 5, and speed
  // 0.5 is a quarter of the way from 1 to 3, so 1.5. Outside the motions the nearest one holds: x
  // = -3 gives Left's -20, speed 4 gives Fast's 3 and speed -1 gives Slow's 1.
  for (const Case& k : {Case{0, 0, 0, 0, 1}, Case{0, 1, 1, 10, 2}, Case{0, 0.5f, 2, 5, 3}, Case{0, -0.5f, 0.5f, -5, 1.5f},
                        Case{1, 0, 4, 20, 3}, Case{-3, 0, -1, -20, 1}, Case{0.5f, 0, 1.5f, 10, 2.5f}}) {
    a->set_float("x", k.x);
    a->set_float("y", k.y);
    a->set_float("speed", k.speed);
    a->update_by(0.1f);
    EXPECT_NEAR(leg_x(), k.leg, 1e-3f) << k.x << "," << k.y;
    EXPECT_NEAR(hips->transform().local_position().y, k.hips, 1e-3f) << k.speed;
  }
}

TEST_F(Curves, LayersOverrideByWeightAddOffsetsAndAnEmptyStateLeavesTheBase) {
  ControllerBuilder b;
  b.state("Base", 1.0f, true);
  plays(b, clip("Base", 1.0f, {curve("Leg", "position", {{0, {2, 0, 0}}}), curve("Leg", "rotation", {{0, {0, 10, 0}}})}));
  b.layer("Over", 0.5f).state("None", 1.0f).state("Wave", 1.0f, true);
  plays(b, clip("Wave", 1.0f, {curve("Leg", "position", {{0, {6, 0, 0}}})}));
  b.layer("Add", 1.0f).state("Turn", 1.0f, true);
  // The only key is also the first one, so the 30 degrees are added as they stand; taken as a
  // difference from the first key they would add nothing.
  plays(b, clip("Turn", 1.0f, {curve("Leg", "rotation", {{0, {0, 30, 0}}})}));
  b.c->layers.back().blending = eng::LayerBlending::Additive;
  eng::Animator* a = figure(b);
  a->update_by(0.1f);
  EXPECT_NEAR(leg_x(), 2.0f, 1e-4f);     // "None" has no clip: the base shows
  EXPECT_NEAR(leg_yaw(), 40.0f, 1e-2f);  // 10 from the base plus 30
  a->play("Wave", 1);
  a->update_by(0.1f);
  // With weight 0.5 the layer moves x from 2 towards 6 by half: 2 + 4 * 0.5 = 4.
  EXPECT_NEAR(leg_x(), 4.0f, 1e-4f);  // half way to the override
  a->set_layer_weight(1, 1.0f);
  a->update_by(0.1f);
  EXPECT_NEAR(leg_x(), 6.0f, 1e-4f);
  // At weight 0 the additive layer drops out and the base's 10 degrees remain.
  a->set_layer_weight(2, 0.0f);
  a->update_by(0.1f);
  EXPECT_NEAR(leg_yaw(), 10.0f, 1e-2f);
}

TEST_F(Curves, AnAdditiveFirstLayerMovesFromWhereTheObjectStands) {
  // A door's swing serves every door, whatever way it faces.
  for (float facing : {0.0f, 45.0f, -120.0f}) {
    ControllerBuilder b;
    b.trigger("open").state("Closed", 1.0f).state("Open", 1.0f);
    plays(b, clip("Swing", 1.0f, {curve("", "rotation", {{0, {0, 0, 0}}, {1, {0, -90, 0}}})}));
    b.transition("Any", "Open", {when("open")});
    b.c->layers.back().blending = eng::LayerBlending::Additive;
    eng::Animator* a = animated(b.build());
    // Turned before the first update, since an additive first layer has no layer below it and
    // builds on the object's own rotation.
    a->game_object().transform().set_local_euler_angles({0, facing, 0});
    a->update_by(0.1f);
    const eng::Quat stands = eng::math::euler(eng::Vec3(0, facing, 0));
    // q and -q are the same rotation, hence the absolute value. A dot product above 0.9999 means
    // within about 1.6 degrees, and comparing quaternions avoids the wrap of Euler angles, as for
    // -120 - 90 = -210, which is also 150.
    EXPECT_GT(std::abs(glm::dot(a->game_object().transform().local_rotation(), stands)), 0.9999f) << facing;
    a->set_trigger("open");
    a->update_by(0.01f);
    // Longer than the 1 s clip, which does not loop, so the last key's -90 degrees are held.
    a->update_by(2.0f);
    const eng::Quat want = eng::math::euler(eng::Vec3(0, facing - 90.0f, 0));
    EXPECT_GT(std::abs(glm::dot(a->game_object().transform().local_rotation(), want)), 0.9999f) << facing;
  }
}

TEST_F(Curves, ControllerFaultsNameTheStateOfABadMotion) {
  ControllerBuilder b;
  b.real("speed").boolean("on").state("A", 1.0f);
  auto& s = b.c->layers.back().states.back();
  // The first motion lacks a clip. The second has one without curves, which is no fault, so it
  // adds no message.
  s.motions = {{nullptr, 0, 0}, {clip("C", 1.0f, {}), 1, 0}};
  // "on" exists but is a boolean, and a blend accepts float parameters only.
  s.blendX = "on";
  const std::vector<std::string> faults = b.c->check();
  ASSERT_EQ(faults.size(), 2u);
  EXPECT_EQ(faults[0], "layers[0].states[0].motions[0].clip: no clip (a motion needs one)");
  EXPECT_EQ(faults[1], "layers[0].states[0].blendX: no float parameter \"on\"");
}

}  // namespace
