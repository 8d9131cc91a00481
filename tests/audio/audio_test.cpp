/*
 * Checks how long audio sources count as playing while a world is stepped, and which events the
 * headless backend records. The fixture adds the audio service to its world and registers the
 * audio classes; a test then makes clips and sources, starts them, steps time and asks
 * is_playing() or reads the records. The clips are given only a name and a length, so the timing
 * rests on that length, the pitch and the time stepped. The last test uses a bare world to show
 * that the timing does not need the service.
 */
#include "engine/audio/audio.hpp"
#include "tests/support/fixture.hpp"

#include <memory>

namespace {

using eng::AudioEvent;

class AudioTest : public test::WorldFixture {
 protected:
  AudioTest() : audio(world.add_service<eng::Audio>(world)) { eng::register_audio_classes(); }
  eng::AudioClip* clip(const std::string& name, float length) {
    auto c = std::make_unique<eng::AudioClip>();
    c->name = name;
    c->length = length;
    clips.push_back(std::move(c));
    return clips.back().get();
  }
  // A source that does not play on its own.
  eng::AudioSource* source(eng::AudioClip* c = nullptr, const std::string& name = "speaker") {
    auto* o = make(name);
    // The component is added while the object is inactive, so that playOnAwake can be cleared
    // before the object wakes; on an active object the default could start the clip.
    o->set_active(false);
    auto* s = o->add_component<eng::AudioSource>();
    s->clip = c;
    s->playOnAwake = false;
    o->set_active(true);
    return s;
  }
  // Dereferenced without a check, so the service must be running its headless backend.
  eng::HeadlessAudio& rec() { return *audio.headless(); }
  std::vector<std::unique_ptr<eng::AudioClip>> clips;
  eng::Audio& audio;
};

TEST_F(AudioTest, IsPlayingUntilTheLengthAtItsPitchHasPassed) {
  struct Case {
    float length, pitch, playing_at, stopped_at;
  };
  // A clip lasts its length divided by the size of the pitch, so 1 s at pitch 0.5 takes 2 s. Each
  // case looks 0.05 s before and after that end.
  const Case cases[] = {
      {1.0f, 1.0f, 0.95f, 1.05f},
      {1.0f, 2.0f, 0.45f, 0.55f},   // twice as fast: half as long
      {1.0f, 0.5f, 1.95f, 2.05f},   // half speed: twice as long
      {1.0f, -1.0f, 0.95f, 1.05f},  // backwards: as long as forwards
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "pitch " << k.pitch);
    auto* s = source(clip("beep", k.length));
    s->pitch = k.pitch;
    s->play();
    EXPECT_TRUE(s->is_playing());
    seconds(k.playing_at);
    EXPECT_TRUE(s->is_playing());
    seconds(k.stopped_at - k.playing_at);
    EXPECT_FALSE(s->is_playing());
  }
}

TEST_F(AudioTest, SoundsRunOnRealTimeWhileTheGameIsPaused) {
  auto* s = source(clip("music", 1.0f));
  s->play();
  world.time().time_scale = 0.0f;
  // With a time scale of 0 no game time passes, yet the 1 s clip runs out.
  seconds(1.1f);
  EXPECT_FALSE(s->is_playing());
}

TEST_F(AudioTest, ChangingPitchWhilePlayingKeepsThePartAlreadyPlayed) {
  auto* s = source(clip("engine", 1.0f));
  s->play();
  seconds(0.5f);
  s->set_pitch(0.5f);  // the remaining half second of clip now takes one second
  seconds(0.9f);
  EXPECT_TRUE(s->is_playing());
  // 1.6 s in all, past the expected end at 0.5 + 0.5 / 0.5 = 1.5 s. Had the new pitch been applied
  // to the whole clip, it would last 2 s and still be playing here.
  seconds(0.2f);
  EXPECT_FALSE(s->is_playing());
}

TEST_F(AudioTest, LoopsPlayUntilStopped) {
  auto* s = source(clip("rain", 0.5f));
  s->loop = true;
  s->play();
  seconds(3.0f);
  EXPECT_TRUE(s->is_playing());
  // 3 s are six whole cycles of 0.5 s, so the position is back near 0; the tolerance leaves room
  // for about one frame.
  EXPECT_NEAR(s->time(), 0.0f, 0.02f);
  s->stop();
  EXPECT_FALSE(s->is_playing());
}

TEST_F(AudioTest, OneShotsOverlapAndEachRunsItsOwnLength) {
  auto* s = source();
  auto* click = clip("Click", 0.2f);
  auto* win = clip("Win", 1.0f);
  // The source has no clip of its own: a one-shot brings its clip along.
  s->play_one_shot(win);
  seconds(0.5f);
  s->play_one_shot(click);
  s->play_one_shot(click, 0.5f);
  EXPECT_TRUE(s->is_playing());
  EXPECT_EQ(rec().count(AudioEvent::OneShot, "Click"), 2u);
  EXPECT_EQ(rec().count(AudioEvent::Stop), 0u) << "one-shots do not cut each other off";
  seconds(0.55f);
  EXPECT_FALSE(s->is_playing());
  // Still three records after all the sounds have ended: one that runs out by itself adds no Stop.
  ASSERT_EQ(rec().records().size(), 3u);
  EXPECT_FLOAT_EQ(rec().records()[2].volume, 0.5f);
}

TEST_F(AudioTest, PlayRestartsButLeavesOneShotsAlone) {
  auto* s = source(clip("door", 1.0f));
  s->play_one_shot(clip("Click", 2.0f));
  s->play();
  seconds(0.8f);
  s->play();  // restart: the first play is stopped
  seconds(0.8f);
  EXPECT_TRUE(s->is_playing());
  const auto& r = rec().records();
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[0].event, AudioEvent::OneShot);
  EXPECT_EQ(r[1].event, AudioEvent::Play);
  EXPECT_EQ(r[2].event, AudioEvent::Stop);
  // The voice ties the Stop to the first play of the door, not to the one-shot.
  EXPECT_EQ(r[2].voice, r[1].voice);
  EXPECT_EQ(r[3].event, AudioEvent::Play);
  EXPECT_EQ(r[3].clip, "door");
  EXPECT_EQ(r[3].source, "speaker");
}

TEST_F(AudioTest, PauseHoldsTheClipAndResumeContinuesIt) {
  auto* s = source(clip("voice", 1.0f));
  s->play();
  seconds(0.4f);
  s->pause();
  EXPECT_FALSE(s->is_playing());
  EXPECT_TRUE(s->is_paused());
  // The paused time does not count: the clip resumes at 0.4 s, so it still plays 0.55 s later, at
  // 0.95 s, and is over at 1.05 s.
  seconds(5.0f);
  s->unpause();
  EXPECT_TRUE(s->is_playing());
  EXPECT_NEAR(s->time(), 0.4f, 0.02f);
  seconds(0.55f);
  EXPECT_TRUE(s->is_playing());
  seconds(0.1f);
  EXPECT_FALSE(s->is_playing());
  EXPECT_EQ(rec().count(AudioEvent::Pause), 1u);
  EXPECT_EQ(rec().count(AudioEvent::Resume), 1u);
}

TEST_F(AudioTest, PlayOnAwakeDisabledSourcesAndMute) {
  auto* c = clip("ambience", 2.0f);
  auto* o = make("amb");
  o->set_active(false);
  auto* s = o->add_component<eng::AudioSource>();
  s->clip = c;
  o->set_active(true);
  EXPECT_TRUE(s->is_playing()) << "playOnAwake";

  s->set_enabled(false);
  EXPECT_FALSE(s->is_playing()) << "disabling stops the source";
  // Two refused plays on a disabled source give a single warning.
  s->play();
  s->play();
  EXPECT_FALSE(s->is_playing());
  EXPECT_EQ(log.count(eng::LogLevel::Warning), 1u);

  // Cleared before enabling, so that only the play() below can start the clip.
  s->playOnAwake = false;
  s->set_enabled(true);
  s->mute = true;
  s->play();
  EXPECT_TRUE(s->is_playing()) << "a muted source still plays";
  EXPECT_FLOAT_EQ(rec().records().back().volume, 0.0f);
}

TEST_F(AudioTest, PlayWithoutAClipDoesNothing) {
  auto* s = source();
  s->play();
  EXPECT_FALSE(s->is_playing());
  EXPECT_TRUE(rec().records().empty());
}

TEST_F(AudioTest, DelayedPlayStartsLater) {
  auto* s = source(clip("beep", 0.5f));
  s->play_delayed(1.0f);
  // The clip runs from 1.0 to 1.5 s, so it is still playing at 1.4 s and over at 1.6 s.
  seconds(1.4f);
  EXPECT_TRUE(s->is_playing());
  seconds(0.2f);
  EXPECT_FALSE(s->is_playing());
}

TEST_F(AudioTest, RegisteredWithTheFieldsAndOperationsScenesUse) {
  const eng::ClassInfo* info = eng::Registry::global().find("AudioSource");
  ASSERT_NE(info, nullptr);
  for (const char* f : {"clip", "volume", "pitch", "loop", "playOnAwake", "mute"}) EXPECT_NE(info->field(f), nullptr) << f;
  for (const char* op : {"Play", "Stop", "Pause"}) EXPECT_NE(info->op(op), nullptr) << op;
  auto* s = source(clip("x", 1.0f));
  // Calls the operation by its registered name with an empty argument, with the same effect as
  // calling play() directly.
  info->op("Play")->invoke(*s, eng::OpArg{});
  EXPECT_TRUE(s->is_playing());
  info->op("Stop")->invoke(*s, eng::OpArg{});
  EXPECT_FALSE(s->is_playing());
  EXPECT_NE(eng::Registry::global().find_asset("AudioClip"), nullptr);
}

// Without an audio service sources keep their timing silently.
TEST(AudioWithoutService, SourcesStillTime) {
  eng::World world;
  auto clip = std::make_unique<eng::AudioClip>();
  clip->length = 0.5f;
  // The source is added without a clip, so nothing can start before play() is called below.
  auto* s = world.create_object("s")->add_component<eng::AudioSource>();
  s->clip = clip.get();
  s->play();
  EXPECT_TRUE(s->is_playing());
  world.step_seconds(0.6f);
  EXPECT_FALSE(s->is_playing());
}

}  // namespace
