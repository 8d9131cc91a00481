// The window module: loaded only when a window opens or sound plays, found
// beside the executable, and named in the error when it cannot be loaded.
#include "engine/window/src/module.hpp"
#include "engine/window/window.hpp"
#include "tests/window/xvfb.hpp"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <elf.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The shared libraries an ELF executable names (DT_NEEDED), read from its
// dynamic section through the segment that maps its string table.
std::vector<std::string> needed_libraries(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration. A file that cannot be opened gives no bytes and falls out at the size check
  // below.
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> out;
  if (bytes.size() < sizeof(Elf64_Ehdr)) return out;
  Elf64_Ehdr eh;
  std::memcpy(&eh, bytes.data(), sizeof eh);
  // Other formats and 32-bit files give an empty list, which callers treat as unreadable.
  if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64) return out;
  std::vector<Elf64_Phdr> ph(eh.e_phnum);
  for (std::size_t i = 0; i < ph.size(); ++i)
    std::memcpy(&ph[i], bytes.data() + eh.e_phoff + i * eh.e_phentsize, sizeof(Elf64_Phdr));
  // The dynamic section names its string table by virtual address, while the bytes here are laid
  // out by file offset. A loaded segment with address 0x2000 and offset 0x1000 turns 0x2340 into
  // 0x1340. 0 means that no segment maps the address; the ELF header sits there, so it cannot be a
  // string table.
  const auto file_offset = [&](Elf64_Addr addr) -> std::size_t {
    for (const Elf64_Phdr& p : ph)
      if (p.p_type == PT_LOAD && addr >= p.p_vaddr && addr < p.p_vaddr + p.p_filesz) return p.p_offset + (addr - p.p_vaddr);
    return 0;
  };
  for (const Elf64_Phdr& p : ph) {
    if (p.p_type != PT_DYNAMIC) continue;
    std::vector<Elf64_Dyn> dyn(p.p_filesz / sizeof(Elf64_Dyn));
    std::memcpy(dyn.data(), bytes.data() + p.p_offset, dyn.size() * sizeof(Elf64_Dyn));
    std::size_t strtab = 0;
    // The string table has to be found in a pass of its own, since the entries naming libraries
    // may come before the one that locates it.
    for (const Elf64_Dyn& d : dyn)
      if (d.d_tag == DT_STRTAB) strtab = file_offset(d.d_un.d_ptr);
    for (const Elf64_Dyn& d : dyn)
      if (d.d_tag == DT_NEEDED && strtab) out.emplace_back(bytes.data() + strtab + d.d_un.d_val);
  }
  return out;
}

// Turns a failed load into its message. An empty string means the load succeeded; exceptions of
// other types pass through and fail the test.
std::string load_error(const fs::path& file) {
  try {
    eng::window_module::load(file);
  } catch (const eng::WindowError& e) {
    return e.what();
  }
  return "";
}

TEST(WindowModule, TheGameNamesNoWindowSoundOrDesktopLibrary) {
  const std::vector<std::string> needed = needed_libraries(MISSION_EXE);
  // An empty list would let the loop below pass without checking anything, so it counts as a
  // failure.
  ASSERT_FALSE(needed.empty()) << MISSION_EXE << " cannot be read as an ELF executable";
  bool links_sqlite = false;
  for (const std::string& lib : needed) {
    // A library that is expected to be there proves the names were really read, and not just that
    // the unwanted ones are missing.
    links_sqlite = links_sqlite || lib.starts_with("libsqlite3");
    for (const char* window_side : {"SDL", "GL", "X11", "xcb", "wayland", "asound", "pulse", "imgui", "dbus"})
      EXPECT_EQ(lib.find(window_side), std::string::npos) << MISSION_EXE << " needs " << lib;
  }
  EXPECT_TRUE(links_sqlite) << "the headless game's own libraries are still linked";
  const fs::path module = fs::path(MISSION_EXE).parent_path() / eng::window_module::kFileName;
  ASSERT_TRUE(fs::exists(module)) << "the build puts the module beside the executable";
  bool module_links_sdl = false;
  // The dependency the game must not have has to turn up in the module instead.
  for (const std::string& lib : needed_libraries(module)) module_links_sdl = module_links_sdl || lib.starts_with("libSDL2");
  EXPECT_TRUE(module_links_sdl);
}

TEST(WindowModule, AModuleThatCannotBeLoadedIsNamedWithTheReason) {
  const std::string prefix = "the window module ";
  const fs::path missing = "/nonexistent/libmission_window.so";
  // A reverse search limited to position 0 asks whether the message starts with this text, so the
  // full path must come straight after the prefix.
  EXPECT_EQ(load_error(missing).rfind(prefix + missing.string() + " could not be loaded: ", 0), 0u) << load_error(missing);
  EXPECT_NE(load_error(missing).find("No such file"), std::string::npos) << "the loader's own words";

  // The process id in the name keeps test runs going on side by side out of each other's files.
  const fs::path junk = fs::temp_directory_path() / ("window_module_junk_" + std::to_string(getpid()) + ".so");
  // The temporary stream is destroyed at the end of this statement, so the text is on disk before
  // the loader opens the file.
  std::ofstream(junk) << "not a library";
  EXPECT_EQ(load_error(junk).rfind(prefix + junk.string() + " could not be loaded: ", 0), 0u) << load_error(junk);
  fs::remove(junk);

  // A real library without the module's entry point (the C library).
  Dl_info info{};
  // Asks the dynamic linker which loaded library holds puts, which finds the C library without
  // assuming where it is installed.
  ASSERT_NE(dladdr(reinterpret_cast<void*>(&std::puts), &info), 0);
  const std::string libc = fs::absolute(info.dli_fname).string();
  // This file loads without trouble, so the failure comes from the later step of looking up the
  // entry point and has its own wording.
  EXPECT_NE(load_error(libc).find("has no entry point mission_window_module"), std::string::npos) << load_error(libc);

  // Never a bare name that the loader would look up in its search folders.
  EXPECT_NE(load_error("libmission_window.so").find("could not be loaded"), std::string::npos);
}

TEST(WindowModule, TheModuleBesideTheTestsLoadsOnceAndOpensSound) {
  const eng::window_module::Entry& a = eng::window_module::load();
  EXPECT_EQ(&a, &eng::window_module::load()) << "loaded once per process";
  // The link to the running executable resolves to the test program, so the module is sought in
  // that program's folder and not in the working directory.
  EXPECT_EQ(eng::window_module::default_path().parent_path(), fs::canonical("/proc/self/exe").parent_path());
  // With false as the last argument the mixer is made without a sound device, so the test also
  // passes on a machine that has none.
  auto mixer = a.open_audio("assets", MISSION_CLIP_DIR, false);
  ASSERT_NE(mixer, nullptr);
  EXPECT_FALSE(mixer->has_device());
  EXPECT_EQ(mixer->playing(), 0u);
}

// The game copied to a folder without the module: headless commands work,
// and a window asked for says which module is missing.
TEST(WindowModule, WithoutTheModuleHeadlessRunsWorkAndTheWindowSaysWhatIsMissing) {
  // A sibling of the game's own folder, so it is normally on the same file system, as a hard link
  // requires.
  const fs::path dir = fs::path(MISSION_EXE).parent_path().parent_path() / ("no_window_module_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path exe = dir / "mission";
  std::error_code ec;
  // A hard link gives the game a real path in the new folder. A symbolic link would resolve back
  // to the build folder, where the module is. If linking fails, the file is copied.
  fs::create_hard_link(MISSION_EXE, exe, ec);
  if (ec) fs::copy_file(MISSION_EXE, exe);
  std::string out;
  EXPECT_EQ(window_test::run(exe.string() + " --help 2>&1", &out), 0) << out;
  out.clear();
  EXPECT_EQ(window_test::run(exe.string() + " check 2>&1", &out), 0) << out;
  EXPECT_NE(out.find("0 faults"), std::string::npos) << out;
  const std::string display = window_test::display();
  if (!display.empty()) {
    out.clear();
    // The preferences go into the test's folder, so the run leaves the user's own store alone and
    // the clean-up removes them.
    const int rc = window_test::run("DISPLAY=" + display + " " + exe.string() + " play --level 1 --window --prefs '" +
                                        (dir / "prefs.sqlite3").string() + "' 2>&1", &out);
    EXPECT_NE(rc, 0) << out;
    EXPECT_NE(out.find("the window module " + (dir / eng::window_module::kFileName).string() + " could not be loaded: "),
              std::string::npos)
        << out;
  }
  // Removing the hard link drops only this name; the built game stays where it was.
  fs::remove_all(dir);
}

}  // namespace
