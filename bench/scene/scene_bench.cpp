// Scene loading: generated levels of 200, 2,000 and 20,000 objects read,
// checked and built, and the parts of it on their own. Items are objects, so
// the per-item figure shows how the load scales with the level's size.
#include "engine/scene/instantiate.hpp"
#include "engine/scene/scene.hpp"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <map>

namespace {

class Prop : public eng::Behaviour {
 public:
  float speed = 1.0f;
  int count = 0;
  std::string label;
  eng::Vec3 offset{0};
  eng::Ref<eng::GameObject> target;
  eng::Ref<Prop> next;
  std::vector<float> weights;
  eng::CallList onClick;
  void poke() {}
  static void reflect(eng::Reflector<Prop>& r) {
    r.field<&Prop::speed>("speed").field<&Prop::count>("count").field<&Prop::label>("label")
     .field<&Prop::offset>("offset").field<&Prop::target>("target").field<&Prop::next>("next")
     .field<&Prop::weights>("weights").field<&Prop::onClick>("onClick").op<&Prop::poke>("poke");
  }
};

class Label : public eng::Component {
 public:
  std::string text;
  static void reflect(eng::Reflector<Label>& r) { r.field<&Label::text>("text"); }
};

void register_classes() {
  eng::register_scene_classes();
  eng::Registry::global().add<Prop>();
  eng::Registry::global().add<Label>();
}

// 100 roots with 19 children each; every object has a transform, a Prop with
// references to other objects and a bound call, every other one a Label too.
std::string level_text(int objects) {
  std::string out = "{\"name\": \"Generated\", \"objects\": [\n";
  const int per_root = 20;
  for (int i = 1; i <= objects; ++i) {
    int root = (i - 1) / per_root * per_root + 1;
    std::string parent = i == root ? "" : fmt::format(", \"parent\": {}", root);
    int other = (i * 7) % objects + 1;
    std::string label = i % 2 ? fmt::format(", {{\"type\": \"Label\", \"fields\": {{\"text\": \"sign {}\"}}}}", i) : "";
    out += fmt::format(
        R"({}{{"id": {}, "name": "obj{}", "tag": "Prop", "position": [{}, 0, {}], "rotation": [0, {}, 0]{},
  "components": [{{"type": "Prop", "fields": {{"speed": {}.5, "count": {}, "label": "prop {}", "offset": [1, 2, 3],
    "target": {}, "next": {}, "weights": [0.5, 1, 2],
    "onClick": [{{"target": {}, "component": "Prop", "op": "poke"}}]}}}}{}]}})",
        i > 1 ? ",\n" : "", i, i, i % 50, i / 50, i % 360, parent, i % 10, i, i, other, other, other, label);
  }
  out += "\n]}\n";
  return out;
}

constexpr int kObjects = 2000;

const std::string& level(int objects = kObjects) {
  static std::map<int, std::string> texts;
  auto it = texts.find(objects);
  if (it == texts.end()) it = texts.emplace(objects, level_text(objects)).first;
  return it->second;
}

void object_counts(benchmark::internal::Benchmark* b) { b->ArgName("objects")->Arg(200)->Arg(2000)->Arg(20000); }

// The whole load: parse, check (on a scratch world), build into the live world.
void BM_SceneLoad(benchmark::State& state) {
  register_classes();
  const int n = static_cast<int>(state.range(0));
  eng::World world;
  eng::AssetLibrary shared;
  for (auto _ : state) {
    eng::SceneReport report;
    auto data = eng::read_scene_text(level(n), "generated.scene.json", shared, report);
    if (!data) {
      state.SkipWithError(report.to_string().c_str());
      break;
    }
    eng::build_scene(world, *data);
    benchmark::DoNotOptimize(world.objects().data());
    data.reset();  // freeing the document is part of the load
    state.PauseTiming();
    world.clear_objects();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
  state.counters["bytes"] = static_cast<double>(level(n).size());
}
BENCHMARK(BM_SceneLoad)->Apply(object_counts)->Unit(benchmark::kMillisecond);

// The JSON reader alone (asset files and build lists; scene files read into
// documents), and the general JSON library's reader for comparison.
void BM_SceneParseOnly(benchmark::State& state) {
  for (auto _ : state) {
    eng::SceneReport report;
    std::optional<eng::Json> j = eng::parse_json(level(), "generated.scene.json", report);
    benchmark::DoNotOptimize(j->size());
    eng::scene_detail::release_json(*j);
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_SceneParseOnly)->Unit(benchmark::kMillisecond);

// Reading the text into a scene document (what a load reads first), over the
// sizes; the document is freed outside the time.
void BM_SceneParse(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    eng::SceneReport report;
    std::optional<eng::Document> doc = eng::parse_document(level(n), "generated.scene.json", report);
    benchmark::DoNotOptimize(doc->root().size());
    state.PauseTiming();
    doc.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SceneParse)->Apply(object_counts)->Unit(benchmark::kMillisecond);

void BM_GeneralJsonParseBaseline(benchmark::State& state) {
  for (auto _ : state) {
    eng::Json j = eng::Json::parse(level());
    benchmark::DoNotOptimize(j.size());
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_GeneralJsonParseBaseline)->Unit(benchmark::kMillisecond);

// Parse and check, nothing built live.
void BM_SceneCheck(benchmark::State& state) {
  register_classes();
  const int n = static_cast<int>(state.range(0));
  eng::AssetLibrary shared;
  for (auto _ : state) {
    eng::SceneReport report;
    auto data = eng::read_scene_text(level(n), "generated.scene.json", shared, report);
    benchmark::DoNotOptimize(data.get());
    state.PauseTiming();
    data.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SceneCheck)->Apply(object_counts)->Unit(benchmark::kMillisecond);

// Freeing a read scene's document and data (what a load does after building).
void BM_SceneFree(benchmark::State& state) {
  register_classes();
  const int n = static_cast<int>(state.range(0));
  eng::AssetLibrary shared;
  for (auto _ : state) {
    state.PauseTiming();
    eng::SceneReport report;
    auto data = eng::read_scene_text(level(n), "generated.scene.json", shared, report);
    state.ResumeTiming();
    data.reset();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
// A fixed number of frees: each needs a whole read beforehand, outside the
// time, and a free takes a small part of a read.
BENCHMARK(BM_SceneFree)->ArgName("objects")->Arg(200)->Iterations(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneFree)->ArgName("objects")->Arg(2000)->Iterations(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneFree)->ArgName("objects")->Arg(20000)->Iterations(30)->Unit(benchmark::kMillisecond);

// Building checked data into the live world (awake and enable included).
void BM_SceneBuildOnly(benchmark::State& state) {
  register_classes();
  const int n = static_cast<int>(state.range(0));
  eng::World world;
  eng::AssetLibrary shared;
  eng::SceneReport report;
  auto data = eng::read_scene_text(level(n), "generated.scene.json", shared, report);
  for (auto _ : state) {
    eng::build_scene(world, *data);
    state.PauseTiming();
    world.clear_objects();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SceneBuildOnly)->Apply(object_counts)->Unit(benchmark::kMillisecond);

// Instantiating a 20-object template (one root with its children).
void BM_InstantiateTemplate(benchmark::State& state) {
  register_classes();
  eng::World world;
  eng::AssetLibrary lib;
  eng::SceneReport report;
  eng::Json doc = eng::Json::parse(level_text(20));
  eng::Json assets = eng::Json::array({{{"type", "Template"}, {"name", "Group"}, {"objects", doc["objects"]}}});
  if (!lib.load(assets, "bench", "assets", report)) {
    state.SkipWithError(report.to_string().c_str());
    return;
  }
  const eng::Template* t = lib.get<eng::Template>("Group");
  int n = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(eng::instantiate(world, *t, eng::Vec3(0), eng::math::kIdentity));
    if (++n == 100) {
      state.PauseTiming();
      world.clear_objects();
      n = 0;
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations() * 20);
}
BENCHMARK(BM_InstantiateTemplate)->Unit(benchmark::kMicrosecond);

}  // namespace
