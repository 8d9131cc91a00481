// The engine's services installed together, driven the way the game is:
// scripted input through the input service into pointer events and physics.
#include "engine/input/script.hpp"
#include "engine/platform/runtime.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/widgets.hpp"
#include "tests/support/fixture.hpp"

namespace {

// Installs the engine's services into a fixture world and drives them by frames, so that scripted
// input travels through the input service and the UI to a button's listener. The engine classes
// are registered before any test body runs. Installing belongs to the world: a second call hands
// back the engine already there, and a scene manager exists only when the setup names a build
// list.
class RuntimeTest : public test::WorldFixture {
 protected:
  RuntimeTest() { eng::register_engine_classes(); }
};

TEST_F(RuntimeTest, InstallsEveryServiceOnce) {
  eng::Engine& e = eng::install_engine(world);
  EXPECT_EQ(&eng::install_engine(world), &e);
  EXPECT_EQ(eng::engine_of(world), &e);
  EXPECT_EQ(world.service<eng::Input>(), &e.input);
  EXPECT_EQ(world.service<eng::PhysicsWorld>(), &e.physics);
  EXPECT_EQ(e.scenes, nullptr) << "no build list, no scene manager";
}

TEST_F(RuntimeTest, AScriptedTapClicksAButtonThroughTheInstalledServices) {
  eng::Engine& e = eng::install_engine(world);
  eng::GameObject* c = make("canvas");
  c->add_component<eng::ui::Canvas>();
  eng::GameObject* o = make("button", c);
  o->add_component<eng::ui::RectTransform>()->set_layout({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0},
                                                         {200, 100});
  o->add_component<eng::ui::Image>();
  int clicks = 0;
  o->add_component<eng::ui::Button>()->onClick.add_listener([&] { ++clicks; });
  eng::InputScript script;
  script.frame(3).tap(640, 360);
  e.input.add_source<eng::ScriptedInputSource>(std::move(script));
  // Frames count from 0, so these are frames 0 to 2 and end just before the press; a click seen
  // here would have come too early.
  frames(3);
  EXPECT_EQ(clicks, 0);
  frames(2);  // down in frame 3, up in frame 4
  EXPECT_EQ(clicks, 1);
}

TEST_F(RuntimeTest, TheSceneManagerComesLastAndLoadsFromTheBuildList) {
  eng::EngineSetup setup;
  // A relative path, so the test has to run in the project folder.
  setup.build_list = "scenes/build_list.json";
  eng::Engine& e = eng::install_engine(world, std::move(setup));
  ASSERT_NE(e.scenes, nullptr);
  EXPECT_FALSE(e.scenes->build_list().entries().empty());
}

}  // namespace
