// Across processes: persistence, a crash right after a set, a second running instance.
//
// Children are this test binary itself, exec'ed with PREFS_TEST_CHILD=<op> and
// PREFS_TEST_PATH=<store file>: a static initializer below runs the operation and leaves through
// _exit() before GoogleTest's main starts, so each child is a fresh process that shares nothing
// with the parent but the file.
#include "tests/prefs/support.hpp"

#include "engine/core/log.hpp"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace {

using eng::PlayerPrefs;
using prefs_test::TempDir;
namespace fs = std::filesystem;

constexpr int kOk = 0;
constexpr int kWrongValue = 3;
constexpr int kNotLocked = 4;
constexpr int kException = 10;

// ---- child side -----------------------------------------------------------------------------

int child_main(const std::string& op, const fs::path& path) {
  try {
    if (op == "write") {
      auto prefs = PlayerPrefs::open(path);
      prefs->set_int("openlevel", 7);
      prefs->set_float("volume", 0.25f);
      prefs->set_string("Name", "Ada");
      prefs->set_int("Case", 1);
      prefs->set_int("case", 2);
      return kOk;  // closes normally
    }
    if (op == "read") {
      auto prefs = PlayerPrefs::open(path);
      const bool ok = prefs->get_int("openlevel") == 7 && prefs->get_float("volume") == 0.25f &&
                      prefs->get_string("Name") == "Ada" && prefs->get_int("Case") == 1 &&
                      prefs->get_int("case") == 2 && prefs->get_int("Coins") == 99;
      return ok ? kOk : kWrongValue;
    }
    if (op == "set-then-exit" || op == "set-then-kill" || op == "set-then-abort") {
      // Leaked on purpose: no destructor, no close, no checkpoint.
      PlayerPrefs* prefs = PlayerPrefs::open(path).release();
      for (int i = 1; i <= 50; ++i) prefs->set_int("Coins", i);
      prefs->set_string("Name", "last");
      if (op == "set-then-exit") ::_exit(kOk);
      if (op == "set-then-kill") ::raise(SIGKILL);
      rlimit no_core{0, 0};
      ::setrlimit(RLIMIT_CORE, &no_core);
      std::abort();
    }
    if (op == "hold") {
      auto prefs = PlayerPrefs::open(path);
      prefs->set_int("held", 1);
      const int ready_fd = std::atoi(std::getenv("PREFS_TEST_READY_FD"));
      (void)!::write(ready_fd, "r", 1);
      ::close(ready_fd);
      for (;;) ::pause();  // until the parent kills us
    }
    if (op == "expect-locked") {
      try {
        PlayerPrefs::open(path);
      } catch (const eng::PrefsLockedError& e) {
        return std::string(e.what()).find(path.string()) != std::string::npos ? kOk : kWrongValue;
      }
      return kNotLocked;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "child %s: %s\n", op.c_str(), e.what());
    return kException;
  }
  return 127;
}

const bool child_hook = [] {
  const char* op = std::getenv("PREFS_TEST_CHILD");
  const char* path = std::getenv("PREFS_TEST_PATH");
  if (op && path) ::_exit(child_main(op, path));
  return true;
}();

// ---- parent side ----------------------------------------------------------------------------

struct Child {
  pid_t pid = -1;
  int ready_fd = -1;  // read end of the "ready" pipe, for op "hold"
};

Child spawn(const std::string& op, const fs::path& path) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::close(pipe_fds[0]);
    ::setenv("PREFS_TEST_CHILD", op.c_str(), 1);
    ::setenv("PREFS_TEST_PATH", path.c_str(), 1);
    ::setenv("PREFS_TEST_READY_FD", std::to_string(pipe_fds[1]).c_str(), 1);
    char* argv[] = {const_cast<char*>("prefs_tests"), nullptr};
    ::execv("/proc/self/exe", argv);
    ::_exit(126);
  }
  ::close(pipe_fds[1]);
  return {pid, pipe_fds[0]};
}

// Waits for the child; returns its exit code, or 128 + signal.
int wait_for(Child& child) {
  int status = 0;
  ::waitpid(child.pid, &status, 0);
  ::close(child.ready_fd);
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

int run(const std::string& op, const fs::path& path) {
  Child c = spawn(op, path);
  return wait_for(c);
}

TEST(PrefsProcess, ValuesWrittenByOneProcessAreReadByAnother) {
  TempDir dir;
  const fs::path file = dir / "prefs.sqlite3";
  ASSERT_EQ(run("write", file), kOk);
  {
    auto prefs = PlayerPrefs::open(file);
    EXPECT_EQ(prefs->get_int("openlevel"), 7);
    EXPECT_EQ(prefs->get_float("volume"), 0.25f);
    EXPECT_EQ(prefs->get_string("Name"), "Ada");
    prefs->set_int("Coins", 99);
  }
  EXPECT_EQ(run("read", file), kOk);  // a third process sees both writers
}

class PrefsCrashTest : public ::testing::TestWithParam<const char*> {};

INSTANTIATE_TEST_SUITE_P(Exits, PrefsCrashTest, ::testing::Values("set-then-exit", "set-then-kill", "set-then-abort"),
                         [](const auto& info) {
                           std::string name = info.param;
                           name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                           return name;
                         });

TEST_P(PrefsCrashTest, TheLastSetSurvivesACrashRightAfterIt) {
  TempDir dir;
  const fs::path file = dir / "prefs.sqlite3";
  const std::string op = GetParam();
  const int expected = op == "set-then-kill" ? 128 + SIGKILL : op == "set-then-abort" ? 128 + SIGABRT : kOk;
  EXPECT_EQ(run(op, file), expected);
  // Nothing was checkpointed: the sets are only in the WAL, which the reopen recovers.
  EXPECT_TRUE(fs::exists(dir / "prefs.sqlite3-wal"));
  eng::CaptureSink log;
  eng::ScopedLogSink sink(log);
  auto prefs = PlayerPrefs::open(file);
  EXPECT_EQ(prefs->get_int("Coins"), 50);
  EXPECT_EQ(prefs->get_string("Name"), "last");
  EXPECT_EQ(log.count(eng::LogLevel::Error), 0u);
  EXPECT_TRUE(prefs_test::files_starting_with(dir.path(), "prefs.sqlite3.corrupt").empty());
}

TEST(PrefsProcess, ASecondRunningInstanceIsRefused) {
  TempDir dir;
  const fs::path file = dir / "prefs.sqlite3";
  Child holder = spawn("hold", file);
  char ready = 0;
  ASSERT_EQ(::read(holder.ready_fd, &ready, 1), 1) << "holder did not start";

  try {
    PlayerPrefs::open(file);
    ADD_FAILURE() << "opened a store held by another process";
  } catch (const eng::PrefsLockedError& e) {
    EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
  }
  ::kill(holder.pid, SIGKILL);
  EXPECT_EQ(wait_for(holder), 128 + SIGKILL);

  // The lock dies with its process; the holder's write is there.
  auto prefs = PlayerPrefs::open(file);
  EXPECT_EQ(prefs->get_int("held"), 1);
  // And now this process is the holder.
  EXPECT_EQ(run("expect-locked", file), kOk);
}

}  // namespace
