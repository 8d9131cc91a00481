/*
 * Checks how renderers share or copy materials, how values set on components take effect once
 * their object becomes active, and how particle systems run, pause and end. Where fields must be
 * in place before Awake, a test adds the component to an inactive object, fills it in and only
 * then activates it. Materials and textures belong to the fixture, and the components merely point
 * to them. The particle tests step the world by seconds and compare is_playing(), which covers
 * emission, with is_alive(), which also counts particles still fading.
 */
#include "engine/render/particles.hpp"
#include "engine/render/render.hpp"
#include "engine/render/renderer.hpp"
#include "tests/support/fixture.hpp"

#include <memory>

namespace {

class RenderTest : public test::WorldFixture {
 protected:
  RenderTest() { eng::register_render_classes(); }
  // The fixture keeps ownership and hands out a plain pointer. It stays valid when `owned` grows,
  // because the vector moves the unique_ptrs and not the assets.
  eng::Material* material(const std::string& name) {
    auto m = std::make_unique<eng::Material>();
    m->name = name;
    owned.push_back(std::move(m));
    return static_cast<eng::Material*>(owned.back().get());
  }
  eng::Texture* texture(const std::string& name) {
    auto t = std::make_unique<eng::Texture>();
    t->name = name;
    owned.push_back(std::move(t));
    return static_cast<eng::Texture*>(owned.back().get());
  }
  std::vector<std::unique_ptr<eng::Asset>> owned;
};

TEST_F(RenderTest, SharedMaterialsShowOnEveryRendererInstancesOnOne) {
  auto* outfit = material("Outfit");
  auto* a = make("a")->add_component<eng::MeshRenderer>();
  auto* b = make("b")->add_component<eng::SkinnedMeshRenderer>();
  a->set_material(outfit);
  b->set_material(outfit);
  auto* red = texture("Red");
  a->shared_material()->mainTexture = red;  // the outfit shop sets the shared texture
  EXPECT_EQ(b->main_texture(), red);

  // Unlike shared_material(), this makes a copy for the one renderer on the first call and returns
  // that same copy afterwards.
  eng::Material* own = a->material();  // a's own copy
  ASSERT_NE(own, nullptr);
  EXPECT_NE(own, outfit);
  EXPECT_EQ(a->material(), own) << "made once";
  own->mainTextureOffset = {0.5f, 0};
  // The value lands in the copy, so `outfit`, which b still uses, never gets the property.
  a->set_float("_FadeRate", 0.3f);
  EXPECT_EQ(outfit->mainTextureOffset, eng::Vec2(0, 0));
  EXPECT_FALSE(outfit->has_property("_FadeRate"));
  EXPECT_FLOAT_EQ(a->get_float("_FadeRate"), 0.3f);

  // Putting another material on drops the copy.
  auto* blue = material("Blue");
  a->set_material(blue);
  EXPECT_FALSE(a->has_instance_material());
  EXPECT_EQ(a->shared_material(), blue);
}

TEST_F(RenderTest, SceneMaterialFieldsAgreeAfterAwake) {
  auto* m = material("Road");
  auto* o = make("road");
  // Inactive while the field is set, so that Awake finds `material_ref` filled and can turn it
  // into the one-entry material list.
  o->set_active(false);
  auto* r = o->add_component<eng::MeshRenderer>();
  r->material_ref = m;  // a scene naming only "material"
  o->set_active(true);
  ASSERT_EQ(r->shared_materials().size(), 1u);
  EXPECT_EQ(r->shared_material(), m);
  EXPECT_TRUE(r->is_visible());
  r->set_enabled(false);
  EXPECT_FALSE(r->is_visible());
  EXPECT_EQ(eng::Registry::global().find("MeshRenderer")->base, eng::Registry::global().find("Renderer"));
  EXPECT_NE(eng::Registry::global().find("MeshRenderer")->field("materials"), nullptr);
}

TEST_F(RenderTest, SceneSkyBecomesTheSkyMaterial) {
  auto& settings = world.add_service<eng::RenderSettings>();
  auto* sky = material("Night");
  auto* o = make("sky");
  o->set_active(false);
  o->add_component<eng::SceneSky>()->material = sky;
  // Activation is what hands the material over to the settings, which were added to the world
  // beforehand.
  o->set_active(true);
  EXPECT_EQ(settings.skybox.get(), sky);
}

class ParticleTest : public RenderTest {
 protected:
  // Builds the system while its object is inactive, so playOnAwake and the timings are already set
  // when it wakes. By default it does not start by itself, and the test calls play().
  eng::ParticleSystem* system(float duration, bool loop, float lifetime, bool play_on_awake = false) {
    auto* o = make("fx");
    o->set_active(false);
    auto* ps = o->add_component<eng::ParticleSystem>();
    ps->duration = duration;
    ps->loop = loop;
    ps->startLifetime = lifetime;
    ps->playOnAwake = play_on_awake;
    o->set_active(true);
    return ps;
  }
};

// Emission lasts 1 s and a particle 0.5 s. At 0.9 s it still emits, at 1.1 s only particles are
// left, and at 1.6 s all are gone, past the total of 1.5 s.
TEST_F(ParticleTest, AOneOffSystemIsAliveUntilItsLastParticleDies) {
  auto* ps = system(1.0f, false, 0.5f, true);
  EXPECT_TRUE(ps->is_playing()) << "playOnAwake";
  seconds(0.9f);
  EXPECT_TRUE(ps->is_playing());
  seconds(0.2f);
  EXPECT_FALSE(ps->is_playing());
  EXPECT_TRUE(ps->is_alive()) << "particles outlive the emission";
  seconds(0.5f);
  EXPECT_FALSE(ps->is_alive());
  EXPECT_TRUE(ps->is_stopped());
  EXPECT_FLOAT_EQ(ps->total_duration(), 1.5f);
}

TEST_F(ParticleTest, StopLetsParticlesFadeClearEndsAtOnce) {
  auto* ps = system(5.0f, true, 1.0f);
  EXPECT_FALSE(ps->is_alive());
  ps->play();
  seconds(3.0f);
  ps->stop();
  EXPECT_FALSE(ps->is_playing());
  EXPECT_TRUE(ps->is_alive());
  // The last particles were born just before the stop and live 1 s, so 1.1 s outlasts them.
  seconds(1.1f);
  EXPECT_FALSE(ps->is_alive());
  ps->play();
  // No time passes between play and clear, so the system must end without a step of the world.
  ps->stop_and_clear();
  EXPECT_FALSE(ps->is_alive());
}

TEST_F(ParticleTest, PauseHoldsTimeAndScaledTimeDrivesIt) {
  auto* ps = system(2.0f, false, 1.0f);
  ps->play();
  seconds(0.5f);
  ps->pause();
  // Longer than the 3 s the whole system could last, so it would be dead if the pause did not hold
  // its time.
  seconds(5.0f);
  EXPECT_TRUE(ps->is_alive());
  EXPECT_NEAR(ps->time(), 0.5f, 0.02f);
  ps->play();
  // With scaled time at zero, 5 s of stepping add nothing to the 0.5 s already played.
  world.time().time_scale = 0.0f;
  seconds(5.0f);
  EXPECT_TRUE(ps->is_playing()) << "a paused game holds effects";
}

TEST_F(ParticleTest, ChildSystemsFollowTheParent) {
  auto* parent = system(1.0f, false, 0.1f);
  auto* child_obj = make("spark", &parent->game_object());
  child_obj->set_active(false);
  auto* child = child_obj->add_component<eng::ParticleSystem>();
  // Off, so that only the parent's play() can have started the child.
  child->playOnAwake = false;
  child->duration = 3.0f;
  child->loop = false;
  child->startLifetime = 0.1f;
  child_obj->set_active(true);
  parent->play();
  EXPECT_TRUE(child->is_playing());
  // The parent alone is over after 1.1 s, while the child emits until 3 s. Passing false to
  // is_alive() leaves the children out of the answer.
  seconds(1.5f);
  EXPECT_TRUE(parent->is_alive()) << "alive while a child is";
  EXPECT_FALSE(parent->is_alive(false));
  parent->stop();
  // The stop reaches the child too: its particles live 0.1 s, so they are gone after 0.2 s, long
  // before its own 3 s are up.
  seconds(0.2f);
  EXPECT_FALSE(parent->is_alive());
}

TEST_F(ParticleTest, DeactivatingClearsAndReactivatingPlaysOnAwake) {
  auto* ps = system(1.0f, true, 1.0f, true);
  ps->game_object().set_active(false);
  EXPECT_FALSE(ps->is_alive());
  // playOnAwake counts on each activation here, not just the first: the system plays again without
  // a call to play().
  ps->game_object().set_active(true);
  EXPECT_TRUE(ps->is_playing());
  const eng::ClassInfo* info = eng::Registry::global().find("ParticleSystem");
  ASSERT_NE(info, nullptr);
  for (const char* f : {"duration", "startSize", "startRotation", "playOnAwake", "loop"}) EXPECT_NE(info->field(f), nullptr);
  // Calls the operation by its registered name with an empty argument; the effect must be that of
  // stop().
  info->op("Stop")->invoke(*ps, eng::OpArg{});
  EXPECT_FALSE(ps->is_playing());
}

}  // namespace
