// Clip lengths and formats read from WAV headers, and the clip folder.
#include "engine/audio/audio.hpp"
#include "tests/support/fixture.hpp"

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Appends the value lowest byte first, the order WAV fields use, whatever the byte order of the
// host: 16 becomes the bytes 10 00 00 00 in hex.
void put32(std::string& s, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
void put16(std::string& s, std::uint16_t v) {
  s.push_back(static_cast<char>(v & 0xff));
  s.push_back(static_cast<char>(v >> 8));
}

// A PCM WAV of `frames` frames; `claimed` overrides the data chunk's size,
// `extra` is a chunk placed before "fmt ".
std::string wav(int rate, int channels, int frames, std::int64_t claimed = -1, bool extra = false) {
  // Samples are 16 bits, so a frame takes two bytes per channel: 11025 stereo frames give 44100
  // bytes.
  const std::uint32_t bytes = static_cast<std::uint32_t>(frames * channels * 2);
  std::string s = "RIFF";
  // The RIFF size stays 0 in all these files, so the reader has to find its way by the chunks and
  // not by this field.
  put32(s, 0);
  s += "WAVE";
  if (extra) {
    s += "LIST";
    // The size says 3 while four bytes follow. A reader that skips just three lands one byte
    // before "fmt " and misses it.
    put32(s, 3);
    s += "abc";
    s.push_back('\0');  // padded to an even size
  }
  s += "fmt ";
  put32(s, 16);
  put16(s, 1);
  put16(s, static_cast<std::uint16_t>(channels));
  put32(s, static_cast<std::uint32_t>(rate));
  put32(s, static_cast<std::uint32_t>(rate * channels * 2));
  put16(s, static_cast<std::uint16_t>(channels * 2));
  put16(s, 16);
  s += "data";
  // A claimed size of 0 is written as it is; a negative one stands for the real size.
  put32(s, claimed >= 0 ? static_cast<std::uint32_t>(claimed) : bytes);
  s.append(bytes, '\0');
  return s;
}

class WavTest : public test::WorldFixture {
 protected:
  // The process id keeps test processes that run at the same time out of each other's folder.
  WavTest() : dir(fs::temp_directory_path() / ("mission-wav-" + std::to_string(::getpid()))) {
    fs::create_directories(dir);
  }
  ~WavTest() override { fs::remove_all(dir); }
  fs::path write(const std::string& name, const std::string& bytes) {
    const fs::path p = dir / name;
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before a reader gets the path.
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }
  fs::path dir;
};

TEST_F(WavTest, ReadsFormatAndLengthFromTheHeader) {
  struct Case {
    const char* name;
    std::string bytes;
    int rate, channels;
    float length;
  };
  const Case cases[] = {
      {"mono.wav", wav(22050, 1, 22050 * 2), 22050, 1, 2.0f},
      {"stereo.wav", wav(44100, 2, 11025), 44100, 2, 0.25f},
      {"extra.wav", wav(8000, 1, 4000, -1, true), 8000, 1, 0.5f},
      // A writer that never patched the data size: the file's end decides.
      {"unpatched.wav", wav(10000, 1, 5000, 0x7fffffff), 10000, 1, 0.5f},
  };
  for (const Case& c : cases) {
    const auto f = eng::read_wav_format(write(c.name, c.bytes));
    // Stops at the first unreadable file, because the checks below dereference the result.
    ASSERT_TRUE(f) << c.name;
    EXPECT_EQ(f->frequency, c.rate) << c.name;
    EXPECT_EQ(f->channels, c.channels) << c.name;
    EXPECT_EQ(f->bits, 16) << c.name;
    EXPECT_FLOAT_EQ(f->length, c.length) << c.name;
  }
}

TEST_F(WavTest, RefusesWhatIsNoPcmWav) {
  std::string floats = wav(8000, 1, 10);
  // Byte 20 is the low byte of the format code: 12 bytes of RIFF header and 8 of chunk header come
  // first. This holds only without the extra chunk.
  floats[20] = 3;  // IEEE float format
  EXPECT_FALSE(eng::read_wav_format(dir / "absent.wav"));
  EXPECT_FALSE(eng::read_wav_format(write("text.wav", "hello, this is no sound file at all")));
  EXPECT_FALSE(eng::read_wav_format(write("float.wav", floats)));
  // The first 30 bytes end inside the "fmt " body, which spans bytes 20 to 35, so there is no data
  // chunk either.
  EXPECT_FALSE(eng::read_wav_format(write("cut.wav", wav(8000, 1, 10).substr(0, 30))));
}

TEST_F(WavTest, ClipTakesItsFilesLengthOnFirstPlayAndAMissingFileWarnsOnce) {
  auto& audio = world.add_service<eng::Audio>(world);
  eng::register_audio_classes();
  write("voice.wav", wav(16000, 1, 24000));
  audio.set_clip_dir(dir);
  eng::AudioClip voice, silent, other;
  voice.name = "voice";
  silent.name = "silent";
  silent.length = 0.75f;
  other.name = "other";
  auto* o = make("speaker");
  // Kept inactive until playOnAwake is cleared, so that activating the object starts no sound.
  o->set_active(false);
  auto* source = o->add_component<eng::AudioSource>();
  source->playOnAwake = false;
  o->set_active(true);

  source->clip = &voice;
  source->play();
  // 24000 frames at 16000 per second make 1.5 s. The two waits below end at 1.4 s and 1.6 s, one
  // on each side of it.
  EXPECT_FLOAT_EQ(voice.length, 1.5f);
  EXPECT_EQ(voice.frequency, 16000);
  EXPECT_EQ(voice.channels, 1);
  seconds(1.4f);
  EXPECT_TRUE(source->is_playing());
  seconds(0.2f);
  EXPECT_FALSE(source->is_playing());

  source->play_one_shot(&silent);
  source->play_one_shot(&other);
  source->play_one_shot(&silent);
  EXPECT_FLOAT_EQ(silent.length, 0.75f);
  // Three plays of two different missing clips leave a single warning.
  EXPECT_EQ(log.count_containing("no sound file"), 1u);
}

}  // namespace
