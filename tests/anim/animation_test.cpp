// The legacy animation component.
#include "anim_fixture.hpp"

namespace {

class AnimationTest : public test::AnimFixture {
 protected:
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
  o->set_active(false);
  auto* an = o->add_component<eng::Animation>();
  an->clip = clip("Blink", 0.5f);
  o->set_active(true);
  EXPECT_TRUE(an->is_playing());
  EXPECT_TRUE(an->is_playing("Blink"));
  seconds(0.4f);
  EXPECT_TRUE(an->is_playing());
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
  seconds(2.0f);
  EXPECT_TRUE(an->is_playing("Spin"));
  EXPECT_FALSE(an->is_playing("Open"));
  an->stop();
  EXPECT_FALSE(an->is_playing());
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
  seconds(1.0f);
  EXPECT_TRUE(an->is_playing());
}

}  // namespace
