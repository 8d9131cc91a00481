// The legacy animation component.
#include "anim_fixture.hpp"

namespace {

class AnimationTest : public test::AnimFixture {
 protected:
  // Returns a plain pointer while the fixture keeps ownership, so clips can be shared between
  // components and last as long as the test.
  eng::AnimationClip* clip(const std::string& name, float length, eng::WrapMode mode = eng::WrapMode::Once) {
    auto c = std::make_unique<eng::AnimationClip>();
    c->name = name;
    c->length = length;
    c->wrapMode = mode;
    clips.push_back(std::move(c));
    return clips.back().get();
  }
  std::vector<std::unique_ptr<eng::AnimationClip>> clips;
};

TEST_F(AnimationTest, PlaysTheDefaultClipAutomaticallyUntilItsLengthHasPassed) {
  auto* o = make("lights");
  // Inactive while the component is added, so that `clip` is in place by the time activation
  // starts the automatic play.
  o->set_active(false);
  auto* an = o->add_component<eng::Animation>();
  an->clip = clip("Blink", 0.5f);
  o->set_active(true);
  EXPECT_TRUE(an->is_playing());
  EXPECT_TRUE(an->is_playing("Blink"));
  seconds(0.4f);
  EXPECT_TRUE(an->is_playing());
  // 0.4 s plus 0.2 s passes the clip's 0.5 s, and a clip with WrapMode::Once then counts as
  // stopped.
  seconds(0.2f);
  EXPECT_FALSE(an->is_playing());
}

TEST_F(AnimationTest, PlayByNameStopAndLoops) {
  auto* an = make()->add_component<eng::Animation>();
  an->playAutomatically = false;
  an->clip = clip("Open", 1.0f);
  an->add_clip(clip("Spin", 0.25f, eng::WrapMode::Loop));
  EXPECT_FALSE(an->is_playing());
  EXPECT_TRUE(an->play("Spin"));
  // Eight rounds of the 0.25 s clip; without the loop mode it would have ended long before.
  seconds(2.0f);
  EXPECT_TRUE(an->is_playing("Spin"));
  EXPECT_FALSE(an->is_playing("Open"));
  an->stop();
  EXPECT_FALSE(an->is_playing());
  // play() without a name takes the default `clip`, "Open", and not "Spin", which was played last.
  EXPECT_TRUE(an->play());
  EXPECT_EQ(an->playing_clip()->name, "Open");
  EXPECT_FALSE(an->play("Fly"));
  EXPECT_EQ(log.count(eng::LogLevel::Warning), 1u);
  EXPECT_TRUE(an->is_playing("Open")) << "a failed play leaves the current clip";
}

TEST_F(AnimationTest, TimeScaleHoldsLegacyClips) {
  auto* an = make()->add_component<eng::Animation>();
  an->clip = clip("Open", 0.5f);
  an->play();
  world.time().time_scale = 0.0f;
  // Twice the clip's length, yet it is still playing because no scaled time has passed.
  seconds(1.0f);
  EXPECT_TRUE(an->is_playing());
}

TEST_F(AnimationTest, TheClipsCurvesMoveTheTransformsTheyKeyByItsWrapMode) {
  auto* o = make("gnome");
  auto* head = make("Head");
  head->transform().set_parent(&o->transform(), false);
  auto* an = o->add_component<eng::Animation>();
  an->playAutomatically = false;
  eng::AnimationClip* nod = clip("Nod", 1.0f);
  nod->curves.push_back({"Head", "rotation", {{0.0f, {0, 0, 0}}, {0.5f, {30, 0, 0}}, {1.0f, {10, 0, 0}}}});
  // An empty path means the component's own object, while "Head" above names a child.
  nod->curves.push_back({"", "position", {{0.0f, {0, 0, 0}}, {1.0f, {0, 2, 0}}}});
  nod->curves.push_back({"Nobody", "scale", {{0.0f, {2, 2, 2}}}});  // not there: left out
  eng::AnimationClip* bob = clip("Bob", 1.0f, eng::WrapMode::Loop);
  bob->curves.push_back({"", "position", {{0.0f, {0, 0, 0}}, {1.0f, {0, 1, 0}}}});
  an->add_clip(bob);
  an->clip = nod;
  auto pitch = [&] { return glm::degrees(glm::eulerAngles(head->transform().local_rotation()).x); };

  ASSERT_TRUE(an->play());
  seconds(0.5f);
  EXPECT_NEAR(pitch(), 30.0f, 1.0f);
  // Halfway from 0 to 2 is 1. One frame at 60 fps moves y by about 0.03, which the tolerance
  // allows for.
  EXPECT_NEAR(o->transform().local_position().y, 1.0f, 0.05f);
  // A clip played once stands at its end.
  seconds(1.0f);
  EXPECT_NEAR(pitch(), 10.0f, 0.5f);
  EXPECT_FLOAT_EQ(o->transform().local_position().y, 2.0f);
  // Turned by hand after the end: if the clip were still writing, the pitch would go back to 10.
  head->transform().set_local_rotation(eng::Quat(1, 0, 0, 0));
  seconds(0.1f);
  EXPECT_NEAR(pitch(), 0.0f, 0.01f) << "a finished clip lets its transforms be";

  // A looping clip wraps.
  ASSERT_TRUE(an->play("Bob"));
  // 1.25 s wraps to 0.25 s into the clip, where y on its way from 0 to 1 is 0.25.
  seconds(1.25f);
  EXPECT_NEAR(o->transform().local_position().y, 0.25f, 0.05f);
  an->stop();
  // Read after stop(), so that the comparison covers just the frames that follow it.
  const float y = o->transform().local_position().y;
  seconds(0.3f);
  EXPECT_FLOAT_EQ(o->transform().local_position().y, y) << "a stopped clip moves nothing";
}

}  // namespace
