// Input scripts: any bytes either parse or end in a ScriptError, and a script
// that parses comes back the same after it is written and parsed again.
#include "engine/input/script.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  eng::InputScript script;
  try {
    script = eng::parse_input_script(text, "fuzz.txt");
  } catch (const eng::ScriptError& e) {
    return 0;  // refused, with its faults: fine
  }
  const std::string written = eng::write_input_script(script);
  eng::InputScript again;
  try {
    again = eng::parse_input_script(written, "written.txt");
  } catch (const eng::ScriptError& e) {
    std::fprintf(stderr, "a written script does not parse: %s\n%s\n", e.what(), written.c_str());
    std::abort();
  }
  if (!(again == script)) {
    std::fprintf(stderr, "a script changed in its round trip:\n%s\n---\n%s\n", written.c_str(),
                 eng::write_input_script(again).c_str());
    std::abort();
  }
  return 0;
}
