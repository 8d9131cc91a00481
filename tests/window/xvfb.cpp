#include "tests/window/xvfb.hpp"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace window_test {
namespace {

struct Server {
  pid_t pid = -1;
  std::string display;
  std::string why;

  Server() {
    if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) {
      why = "Xvfb is not installed (tools/deps.sh installs xvfb)";
      return;
    }
    int fds[2];
    if (pipe(fds) != 0) {
      why = "no pipe";
      return;
    }
    const std::string fd = std::to_string(fds[1]);
    const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x720x24", "-nolisten", "tcp",
                          // No reset when the last client leaves: the game's display probe
                          // disconnects before its window connects, and a client that
                          // connects while the server resets is dropped.
                          "-noreset", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&pid, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ) != 0) {
      pid = -1;
      why = "Xvfb could not be started";
    }
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (pid > 0) {
      // The server writes its display number and then, in a second write, a
      // newline, once it accepts connections. Read up to the newline: a reader
      // that takes the number alone and closes its end makes the server's
      // write of the newline fail, and the server ends ("Cannot write display
      // number"), on a busy machine, with the number already handed out.
      std::string text;
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{fds[0], POLLIN, 0};
        if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        std::array<char, 32> buf{};
        const ssize_t n = read(fds[0], buf.data(), buf.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buf.data(), static_cast<std::size_t>(n));
        if (text.back() == '\n') break;
      }
      if (!text.empty() && text.back() == '\n') display = ":" + text.substr(0, text.size() - 1);
      if (display.empty()) why = "Xvfb did not report a display within 30 s";
    }
    close(fds[0]);
    if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    setenv("SDL_AUDIODRIVER", "dummy", 1);  // no sound card on test machines
  }
  ~Server() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      int status = 0;
      waitpid(pid, &status, 0);
    }
  }
};

bool started = false;

Server& server() {
  static Server s;
  started = !s.display.empty();
  return s;
}

bool server_started() { return started; }

}  // namespace

bool display_made() { return server_started(); }

const std::string& display(std::string* why) {
  Server& s = server();
  if (why) *why = s.why;
  return s.display;
}

int run(const std::string& command, std::string* output) {
  std::FILE* p = popen(command.c_str(), "r");
  if (!p) return -1;
  std::array<char, 512> buf{};
  std::size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0)
    if (output) output->append(buf.data(), n);
  const int status = pclose(p);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace window_test

// Sanitized builds: Mesa's software renderer and SDL's X11 code leave small
// allocations behind in libraries SDL unloads at shutdown, so LeakSanitizer
// can neither name nor suppress them. Leak checking stays on for runs that
// never made a display (the key map and mixer tests); the address and
// undefined-behaviour checks stay on everywhere.
extern "C" int __lsan_is_turned_off() { return window_test::display_made() ? 1 : 0; }
