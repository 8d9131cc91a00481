// Process start: `mission --help` and `mission check` (every shipped scene
// validated) against a bare C++ hello built the same way. Each iteration
// starts the hello and then the game, one after the other, so that a busy
// machine slows both alike; the counters give each one's mean wall time and
// the game's excess over the hello.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Starts `argv` with its output to /dev/null and waits for it; false unless it exits with 0.
bool run(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t io;
  posix_spawn_file_actions_init(&io);
  posix_spawn_file_actions_addopen(&io, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&io, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, args[0], &io, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&io);
  if (rc != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void start_against_hello(benchmark::State& state, const std::vector<std::string>& game) {
  using clock = std::chrono::steady_clock;
  const std::vector<std::string> hello{HELLO_EXE};
  if (!run(hello) || !run(game)) {  // also warms the page cache
    state.SkipWithError("the programs cannot be started");
    return;
  }
  double hello_s = 0, game_s = 0;
  for (auto _ : state) {
    const auto t0 = clock::now();
    const bool a = run(hello);
    const auto t1 = clock::now();
    const bool b = run(game);
    const auto t2 = clock::now();
    if (!a || !b) {
      state.SkipWithError("a program failed");
      return;
    }
    hello_s += std::chrono::duration<double>(t1 - t0).count();
    game_s += std::chrono::duration<double>(t2 - t1).count();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["hello_ms"] = hello_s * 1e3 / n;
  state.counters["mission_ms"] = game_s * 1e3 / n;
  state.counters["above_hello_ms"] = (game_s - hello_s) * 1e3 / n;
  state.counters["ratio"] = game_s / hello_s;
}

void BM_StartHelp(benchmark::State& state) { start_against_hello(state, {MISSION_EXE, "--help"}); }
BENCHMARK(BM_StartHelp)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StartCheck(benchmark::State& state) {
  start_against_hello(state, {MISSION_EXE, "check", std::string(MISSION_SOURCE_DIR) + "/scenes"});
}
BENCHMARK(BM_StartCheck)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
