// Writes the game's placeholder sound clips as small WAV files (16-bit mono,
// 22050 Hz) into the folder given: beeps, chirps and a noise burst, one per
// clip the level flow names. Run by the build.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// Samples per second; write_wav uses it both to step time and to fill in the header, so pitch and
// duration stay in agreement.
constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

using Shape = std::function<double(double t, double length)>;

double tone(double t, double hz) { return std::sin(2.0 * kPi * hz * t); }
// Short attack and release so clips do not click.
double envelope(double t, double length) {
  const double a = std::min(1.0, t / 0.005), r = std::min(1.0, (length - t) / 0.02);
  // The floor at zero matters when t runs past length, where the release ramp goes negative and
  // would otherwise flip the wave.
  return std::max(0.0, std::min(a, r));
}
// Notes one after another, each `each` seconds.
double notes(double t, double each, std::initializer_list<double> hz) {
  std::size_t i = static_cast<std::size_t>(t / each);
  // The last note also takes any time left over: in a 0.7 s clip with 0.233 s notes, t = 0.6999
  // gives index 3, held to 2, and its envelope is already zero there.
  if (i >= hz.size()) i = hz.size() - 1;
  const double local = t - static_cast<double>(i) * each;
  return tone(t, hz.begin()[i]) * envelope(local, each);
}

bool write_wav(const std::filesystem::path& file, double length, const Shape& shape) {
  const int n = static_cast<int>(length * kRate);
  std::vector<std::int16_t> samples(static_cast<std::size_t>(n));
  std::uint32_t noise = 0x12345678u;
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    double v = shape(t, length);
    // Must run before the scaling below, since a NaN cannot be rounded to a sample. The top 24
    // bits of the generator map to -1 up to just under 1, and the fixed seed makes every run
    // produce the same noise.
    if (std::isnan(v)) {  // the noise marker: a decaying burst
      noise = noise * 1664525u + 1013904223u;
      v = (static_cast<double>(noise >> 8) / 8388608.0 - 1.0) * std::exp(-5.0 * t);
    }
    v *= envelope(t, length) * 0.6;
    samples[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0));
  }
  std::FILE* f = std::fopen(file.c_str(), "wb");
  if (!f) return false;
  auto u32 = [&](std::uint32_t v) { std::fwrite(&v, 4, 1, f); };
  auto u16 = [&](std::uint16_t v) { std::fwrite(&v, 2, 1, f); };
  const std::uint32_t bytes = static_cast<std::uint32_t>(n) * 2u;
  // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the fmt chunk and 8 for the
  // data header make 36. An 882-sample clip has 1764 data bytes, so 1800 is written.
  std::fwrite("RIFF", 1, 4, f); u32(36 + bytes); std::fwrite("WAVE", 1, 4, f);
  std::fwrite("fmt ", 1, 4, f); u32(16); u16(1); u16(1); u32(kRate); u32(kRate * 2); u16(2); u16(16);
  std::fwrite("data", 1, 4, f); u32(bytes);
  std::fwrite(samples.data(), 2, samples.size(), f);
  // Closing flushes buffered data, so an error in that last write also counts as failure.
  return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_clips OUTPUT_FOLDER\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code ec;
  // With ec this does not throw; if the folder can't be made, the first write_wav fails and
  // reports it.
  std::filesystem::create_directories(dir, ec);
  struct Clip { const char* name; double length; Shape shape; };
  // Note time multiplied by note count should roughly fill the length, as in Win: 4 x 0.15 = 0.6.
  // The popUpSound phase 400t + 2000t² has the frequency 400 + 4000t, rising from 400 to 1000 Hz
  // over 0.15 s.
  const Clip clips[] = {
      {"Click", 0.04, [](double t, double) { return tone(t, 1400.0); }},
      {"Win", 0.6, [](double t, double) { return notes(t, 0.15, {523.3, 659.3, 784.0, 1046.5}); }},
      {"Lose", 0.7, [](double t, double) { return notes(t, 0.233, {392.0, 311.1, 261.6}); }},
      {"popUpSound", 0.15, [](double t, double) { return std::sin(2.0 * kPi * (400.0 * t + 2000.0 * t * t)); }},
      {"TaskSound", 0.3, [](double t, double) { return notes(t, 0.15, {880.0, 1174.7}); }},
      {"correct", 0.25, [](double t, double) { return notes(t, 0.125, {659.3, 987.8}); }},
      {"wrong", 0.3, [](double t, double) { return tone(t, 150.0) > 0.0 ? 0.7 : -0.7; }},
      {"explosion", 0.8, [](double, double) { return std::nan(""); }},
      // A two-tone siren: 0.25 s high, 0.25 s low.
      {"Alarm", 2.0, [](double t, double) { return tone(t, std::fmod(t, 0.5) < 0.25 ? 960.0 : 720.0); }},
  };
  for (const Clip& c : clips) {
    const auto file = dir / (std::string(c.name) + ".wav");
    if (!write_wav(file, c.length, c.shape)) {
      std::fprintf(stderr, "make_clips: cannot write %s\n", file.c_str());
      return 1;
    }
  }
  return 0;
}
