// Runs a fuzz target over files and folders of inputs, without libFuzzer:
// ordinary builds replay the corpus this way in the test suite.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {
std::vector<std::filesystem::path> inputs_in(const std::filesystem::path& p) {
  std::vector<std::filesystem::path> out;
  if (std::filesystem::is_directory(p)) {
    for (const auto& e : std::filesystem::recursive_directory_iterator(p))
      if (e.is_regular_file()) out.push_back(e.path());
  } else {
    // Whatever is not a folder is passed on unchecked, a missing path too, so that the open in
    // main fails and names it.
    out.push_back(p);
  }
  // Directory iteration has no set order; sorting makes runs over the same folder replay their
  // inputs in the same order.
  std::sort(out.begin(), out.end());
  return out;
}
}  // namespace

int main(int argc, char** argv) {
  LLVMFuzzerInitialize(&argc, &argv);
  std::size_t count = 0;
  for (int i = 1; i < argc; ++i) {
    for (const std::filesystem::path& f : inputs_in(argv[i])) {
      std::ifstream in(f, std::ios::binary);
      // The first file that cannot be opened ends the run, so the inputs after it are not
      // replayed.
      if (!in) {
        std::fprintf(stderr, "replay: cannot read %s\n", f.string().c_str());
        return 1;
      }
      const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
      ++count;
    }
  }
  std::printf("replay: %zu inputs ran\n", count);
  // A run without inputs fails, so an empty corpus folder does not pass for a success.
  return count > 0 ? 0 : 1;
}
