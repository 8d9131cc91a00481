// WAV headers: the clips' lengths and formats come from their sound files.
#include "engine/audio/audio.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>

namespace eng {

namespace {

// Built byte by byte, so neither the host's byte order nor the alignment of p matters. Each byte
// is widened before its shift, since a top byte of 0x80 or more would not fit a signed int. Bytes
// 44 AC 00 00 give 0xAC44, 44100.
std::uint32_t le32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t le16(const unsigned char* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

}  // namespace

std::optional<WavFormat> read_wav_format(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::array<unsigned char, 12> riff{};
  if (!in.read(reinterpret_cast<char*>(riff.data()), riff.size())) return std::nullopt;
  if (std::memcmp(riff.data(), "RIFF", 4) != 0 || std::memcmp(riff.data() + 8, "WAVE", 4) != 0) return std::nullopt;

  WavFormat f;
  std::uint32_t block_align = 0;
  bool have_format = false;
  // Chunks in any order; only "fmt " and "data" matter. A data size that runs
  // past the end of the file (a writer that never patched it) is cut to it.
  for (;;) {
    std::array<unsigned char, 8> head{};
    // Also the way out for a file with no data chunk: once the chunks run out this read fails and
    // the result is empty.
    if (!in.read(reinterpret_cast<char*>(head.data()), head.size())) return std::nullopt;
    const std::uint32_t size = le32(head.data() + 4);
    if (std::memcmp(head.data(), "fmt ", 4) == 0) {
      std::array<unsigned char, 16> fmt{};
      if (size < fmt.size() || !in.read(reinterpret_cast<char*>(fmt.data()), fmt.size())) return std::nullopt;
      if (le16(fmt.data()) != 1) return std::nullopt;  // PCM only
      f.channels = le16(fmt.data() + 2);
      f.frequency = static_cast<int>(le32(fmt.data() + 4));
      block_align = le16(fmt.data() + 12);
      f.bits = le16(fmt.data() + 14);
      if (f.channels <= 0 || f.frequency <= 0 || block_align == 0) return std::nullopt;
      have_format = true;
      // A longer fmt chunk is legal, so its tail is skipped, plus the pad byte that follows an odd
      // size: size 18 skips 2 bytes.
      in.seekg(static_cast<std::streamoff>(size - fmt.size() + (size & 1u)), std::ios::cur);
    } else if (std::memcmp(head.data(), "data", 4) == 0) {
      // The length needs block_align and the frequency, so a data chunk ahead of the fmt chunk is
      // rejected.
      if (!have_format) return std::nullopt;
      const std::streamoff at = in.tellg();
      in.seekg(0, std::ios::end);
      const std::streamoff left = in.tellg() - at;
      const std::uint64_t bytes = std::min<std::uint64_t>(size, left > 0 ? static_cast<std::uint64_t>(left) : 0);
      // The integer division drops a partial last frame. With 176400 bytes, 4 per frame and 44100
      // Hz: 44100 frames, 1 second.
      f.length = static_cast<float>(static_cast<double>(bytes / block_align) / f.frequency);
      return f;
    } else {
      in.seekg(static_cast<std::streamoff>(size + (size & 1u)), std::ios::cur);
    }
  }
}

void Audio::prepare(AudioClip& clip) {
  if (clip.sound_file_read_ || clip_dir_.empty()) return;
  // Set before the attempt, so a failed read is not repeated on later calls. While clip_dir_ is
  // empty it stays unset, and a later call can still read.
  clip.sound_file_read_ = true;
  if (!clip.file.empty()) return;  // a file of the assets folder: the window's mixer reads it
  const std::filesystem::path file = clip_dir_ / (clip.name + ".wav");
  if (const std::optional<WavFormat> f = read_wav_format(file)) {
    clip.length = f->length;
    clip.frequency = f->frequency;
    clip.channels = f->channels;
    return;
  }
  // One warning per Audio object, however many clips fail. Files that read_wav_format rejects come
  // here too, with the clip's fields untouched.
  if (!warned_missing_) {
    warned_missing_ = true;
    Log::warning("audio: no sound file {} (and maybe others in that folder); such clips keep the length their scene gives",
                 file.string());
  }
}

}  // namespace eng
