// Preference store: a durable set (one committed, fsynced SQLite transaction) and cached gets.
// The store file goes to $PREFS_BENCH_DIR if set (to measure a given disk), else a temp folder
// under /tmp. fsync cost depends entirely on the device: compare runs on the same machine.
#include "engine/prefs/prefs.hpp"

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using eng::PlayerPrefs;

class BenchDir {
 public:
  BenchDir() {
    const char* base = std::getenv("PREFS_BENCH_DIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/prefs-bench-XXXXXX";
    if (!::mkdtemp(tmpl.data())) std::abort();
    path_ = tmpl;
  }
  ~BenchDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  fs::path file() const { return path_ / "prefs.sqlite3"; }

 private:
  fs::path path_;
};

void BM_SetIntDurable(benchmark::State& state) {
  BenchDir dir;
  auto prefs = PlayerPrefs::open(dir.file());
  for (int i = 0; i < 16; ++i) prefs->set_int("key" + std::to_string(i), i);  // a few neighbours
  std::int32_t coins = 0;
  for (auto _ : state) prefs->set_int("Coins", ++coins);  // a new value each time: a real write
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SetIntDurable)->UseRealTime();

void BM_SetStringDurable(benchmark::State& state) {
  BenchDir dir;
  auto prefs = PlayerPrefs::open(dir.file());
  std::string name = "Player-000000";
  std::int32_t n = 0;
  for (auto _ : state) {
    name.replace(7, 6, std::to_string(100000 + (++n % 900000)));
    prefs->set_string("Name", name);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SetStringDurable)->UseRealTime();

void BM_SetIntInMemory(benchmark::State& state) {
  auto prefs = PlayerPrefs::open_in_memory();
  std::int32_t coins = 0;
  for (auto _ : state) prefs->set_int("Coins", ++coins);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SetIntInMemory);

// Gets are served from the cache whatever the backing, so the file store is measured.
void BM_GetInt(benchmark::State& state) {
  BenchDir dir;
  auto prefs = PlayerPrefs::open(dir.file());
  for (int i = 0; i < 64; ++i) prefs->set_int("key" + std::to_string(i), i);
  prefs->set_int("openlevel", 5);
  for (auto _ : state) benchmark::DoNotOptimize(prefs->get_int("openlevel"));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetInt);

void BM_GetIntAbsent(benchmark::State& state) {
  BenchDir dir;
  auto prefs = PlayerPrefs::open(dir.file());
  for (int i = 0; i < 64; ++i) prefs->set_int("key" + std::to_string(i), i);
  for (auto _ : state) benchmark::DoNotOptimize(prefs->get_int("MoneyAmount"));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetIntAbsent);

void BM_GetString(benchmark::State& state) {
  BenchDir dir;
  auto prefs = PlayerPrefs::open(dir.file());
  prefs->set_string("Language", "English");
  for (auto _ : state) benchmark::DoNotOptimize(prefs->get_string("Language"));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetString);

void BM_Open(benchmark::State& state) {
  BenchDir dir;
  {
    auto prefs = PlayerPrefs::open(dir.file());
    for (int i = 0; i < 32; ++i) prefs->set_int("key" + std::to_string(i), i);
  }
  for (auto _ : state) benchmark::DoNotOptimize(PlayerPrefs::open(dir.file()));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Open)->UseRealTime();

}  // namespace
