// Scene effects: touch and timer sounds, props in motion, effects that clean
// themselves up, image fades, the sky, the drunk view, the goggles button,
// the radar ranges and the cloud field.
#include "engine/platform/camera_effects.hpp"
#include "engine/platform/minimap.hpp"
#include "engine/platform/runtime.hpp"
#include "engine/render/render.hpp"
#include "engine/scene/instantiate.hpp"
#include "engine/scene/scene.hpp"
#include "game/action/clouds.hpp"
#include "game/action/effects.hpp"
#include "game/level/hud_popup_manager.hpp"
#include "game/registry.hpp"
#include "tests/support/fixture.hpp"
#include "tests/support/physics_helpers.hpp"

#include <fstream>
#include <memory>
#include <algorithm>
#include <string>
#include <vector>

namespace {

using eng::AudioEvent;
using eng::Vec3;

// The fixture owns the clips and materials that tests hand to components as plain pointers. Each
// sits in its own unique_ptr, so a pointer stays valid when the vector grows. Sounds are checked
// through the headless audio log and not by listening to a device.
class Effects : public test::WorldFixture {
 protected:
  Effects() {
    game::register_all_classes();
    engine = &eng::install_engine(world);
  }
  eng::AudioClip* clip(const std::string& name, float length) {
    auto c = std::make_unique<eng::AudioClip>();
    c->name = name;
    c->length = length;
    clips.push_back(std::move(c));
    return clips.back().get();
  }
  // A quiet source of a clip of that length.
  eng::AudioSource* source(const std::string& name, float length) {
    eng::GameObject* o = make(name);
    // Built switched off so that playOnAwake is already false when the source first becomes
    // active. Otherwise it could start by itself and add a Play to the count.
    o->set_active(false);
    auto* s = o->add_component<eng::AudioSource>();
    s->clip = clip(name, length);
    s->playOnAwake = false;
    o->set_active(true);
    return s;
  }
  // Counts by clip name over everything logged so far, not per source. Cases that share a test
  // therefore put their own name into the clip's name, or they would count each other's sounds.
  std::size_t plays(const std::string& name) const {
    return engine->audio.headless()->count(AudioEvent::Play, name);
  }
  eng::Material* material(const std::string& name) {
    auto m = std::make_unique<eng::Material>();
    m->name = name;
    materials.push_back(std::move(m));
    return materials.back().get();
  }
  // An empty contact is enough here, because the tests call the collision handlers directly and
  // check only when contact begins and ends. No physics bodies need to meet.
  eng::Collision touch() { return eng::Collision{}; }

  eng::Engine* engine = nullptr;
  std::vector<std::unique_ptr<eng::AudioClip>> clips;
  std::vector<std::unique_ptr<eng::Material>> materials;
};

// ---- Sounds -----------------------------------------------------------------

struct BeepCase {
  const char* name;
  float contact;        // seconds the contact lasts
  std::size_t beeps;    // beeps heard by then (each 0.5 s long)
};

TEST_F(Effects, CollisionsCrashOnceAndBeepOnlyAfterEightTenthsOfContact) {
  // Beeps start after 0.8 s of contact and follow one another as each 0.5 s clip ends. Contact of
  // 1.9 s thus hears them at about 0.8, 1.3 and 1.8 s, which makes three, while 0.9 s hears one
  // and 0.7 s none.
  const BeepCase cases[] = {
      {"short contact", 0.7f, 0}, {"just past", 0.9f, 1}, {"lasting", 1.9f, 3}};
  for (const BeepCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto* crash = source(std::string("crash ") + c.name, 2.0f);
    auto* beep = source(std::string("beep ") + c.name, 0.5f);
    auto* car = make_with<game::Collisions>("car");
    car->crash = crash;
    car->beep = beep;
    frames(1);
    car->on_collision_enter(touch());
    seconds(c.contact);
    car->on_collision_exit(touch());
    seconds(2.0f);  // nothing more once apart
    EXPECT_EQ(plays(crash->clip->name), 1u);
    EXPECT_EQ(plays(beep->clip->name), c.beeps);
    EXPECT_FALSE(car->collided);
  }
}

TEST_F(Effects, CollisionStayBeepsFromOneSecondWithoutACrash) {
  // Here the first beep comes at 1 s, so 2.2 s of contact hears beeps at about 1.0, 1.5 and 2.0 s.
  // The 0.9 s case would already beep under the 0.8 s rule of the previous test, so it tells the
  // two classes apart.
  const BeepCase cases[] = {{"short contact", 0.9f, 0}, {"past a second", 1.2f, 1}, {"lasting", 2.2f, 3}};
  for (const BeepCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto* beep = source(std::string("beep ") + c.name, 0.5f);
    auto* stay = make_with<game::CollisionStay>("bumper");
    stay->beep = beep;
    frames(1);
    stay->on_collision_enter(touch());
    seconds(c.contact);
    stay->on_collision_exit(touch());
    seconds(2.0f);
    EXPECT_EQ(plays(beep->clip->name), c.beeps);
  }
}

TEST_F(Effects, SoundPlayerPlaysOnEveryEntryOrAfterItsDelay) {
  eng::GameObject* walker = make("walker");
  walker->add_component<eng::Rigidbody>()->is_kinematic = true;
  // At once, on every entry, even while the last one still sounds.
  auto* bell = source("bell", 5.0f);
  eng::GameObject* door = make("door");
  // The door at z = 20 and the gate at z = -20 stand 40 m apart, so the walker is in one trigger
  // at a time.
  door->transform().set_position({0, 0, 20});
  auto* now = door->add_component<game::SoundPlayer>();
  now->Audio = bell;
  test::enter_trigger(world, *walker, *door);
  EXPECT_EQ(plays("bell"), 1u);
  test::leave_trigger(world, *walker, *door);
  test::enter_trigger(world, *walker, *door);
  // The bell lasts 5 s and is still sounding from the first visit, so the second Play really
  // overlaps it.
  EXPECT_TRUE(bell->is_playing());
  EXPECT_EQ(plays("bell"), 2u);
  // With `delayTime`, `timer` seconds after the entry.
  auto* chime = source("chime", 1.0f);
  eng::GameObject* gate = make("gate");
  gate->transform().set_position({0, 0, -20});
  auto* later = gate->add_component<game::SoundPlayer>();
  later->Audio = chime;
  later->delayTime = true;
  later->timer = 1.5f;
  test::enter_trigger(world, *walker, *gate);
  seconds(1.3f);
  // The source's own playback time tells waiting from sounding: it stays at 0 until the clip runs.
  // The checks fall at 1.3 and 1.7 s, on either side of the 1.5 s delay.
  EXPECT_EQ(chime->time(), 0.0f);  // still waiting
  seconds(0.4f);
  EXPECT_GT(chime->time(), 0.0f);
  EXPECT_TRUE(chime->is_playing());
}

TEST_F(Effects, AudioPlayerPlaysItsOwnSourceExactlyOnceAfterItsDelay) {
  eng::GameObject* radio = make("radio");
  radio->set_active(false);
  auto* s = radio->add_component<eng::AudioSource>();
  s->clip = clip("song", 0.5f);
  s->playOnAwake = false;
  auto* player = radio->add_component<game::AudioPlayer>();
  player->delayTime = 2.0f;
  // The radio spends this second switched off. Were the delay counted from creation, the song
  // would play 1 s after the radio comes on, and the check 1.8 s after that moment would already
  // find it.
  seconds(1.0f);  // its delay counts from its start
  radio->set_active(true);
  seconds(1.8f);
  EXPECT_EQ(plays("song"), 0u);
  seconds(0.4f);
  EXPECT_EQ(plays("song"), 1u);
  EXPECT_TRUE(player->audioPlayed);
  seconds(3.0f);  // long over, never again
  EXPECT_EQ(plays("song"), 1u);
}

TEST_F(Effects, ClothRustlesOnABumpButNeverOverItself) {
  auto* rustle = source("rustle", 1.0f);
  auto* curtain = make_with<game::Cloth>("curtain");
  curtain->cloth = rustle;
  curtain->on_collision_enter(touch());
  // Six frames are 0.1 s, well inside the 1 s rustle, so the second bump must be ignored. The
  // third comes 1.2 s later, when the clip has ended.
  frames(6);
  curtain->on_collision_enter(touch());  // still rustling
  EXPECT_EQ(plays("rustle"), 1u);
  seconds(1.2f);
  curtain->on_collision_enter(touch());
  EXPECT_EQ(plays("rustle"), 2u);
}

// ---- Motion -----------------------------------------------------------------

TEST_F(Effects, SpinnersTurnAboutTheirOwnAxesAtTheirRates) {
  // A quarter of a second at 60 frames a second.
  auto* fan = make_with<game::rotate>("fan");
  fan->speed = 120;
  auto* wheel = make_with<game::rotation>("wheel");
  auto* loader = make_with<game::revolveingg>("loader");
  // A tilted fan still turns about its own up.
  fan->transform().set_rotation(eng::math::euler(0.0f, 0.0f, 90.0f));
  const eng::Quat fan_start = fan->transform().rotation();
  frames(15);
  const float quarter = 15.0f / 60.0f;
  // Multiplying the turn on the right applies it in the fan's own frame, so it goes about the
  // tilted up axis and not the world's. At 120 degrees a second, a quarter of a second gives 30
  // degrees.
  const eng::Quat fan_expected = fan_start * eng::math::euler(0.0f, 120.0f * quarter, 0.0f);
  // Compares where the x axis ends up, because a quaternion and its negative describe the same
  // rotation. The fan's up would not do, since a turn about it leaves it unchanged.
  EXPECT_TRUE(eng::math::approximately(fan->transform().rotation() * Vec3(1, 0, 0), fan_expected * Vec3(1, 0, 0)));
  // 90 degrees in a quarter of a second is 360 a second for the wheel. The loader's 50 degrees are
  // 200 a second, although its spinSpeed says 30.
  EXPECT_NEAR(wheel->transform().local_euler_angles().y, 90.0f, 0.5f);
  EXPECT_NEAR(loader->transform().local_euler_angles().z, 50.0f, 0.5f);
  EXPECT_EQ(loader->spinSpeed, 30);  // kept, not read
}

TEST_F(Effects, BalloonRisesAlongItsOwnUp) {
  eng::GameObject* b = make("balloon");
  auto* body = b->add_component<eng::Rigidbody>();
  body->use_gravity = false;
  auto* balloon = b->add_component<game::balon>();
  EXPECT_EQ(balloon->thrust, 1.0f);
  balloon->thrust = 2.0f;
  b->transform().set_rotation(eng::math::euler(0.0f, 0.0f, -90.0f));  // its up is world +x
  seconds(1.0f);
  // The test never assigns `rb`; the balloon finds the body on its own object.
  EXPECT_EQ(balloon->rb.get(), body);
  const Vec3 v = body->velocity();
  EXPECT_GT(v.x, 1.0f);
  EXPECT_NEAR(v.y, 0.0f, 1e-3f);
}

// ---- Effects ----------------------------------------------------------------

class SpawnedEffects : public Effects {
 protected:
  // Loads a small asset library from inline text. The sweep loops every 2 s and calls the op
  // "dustefect" 1 s into each pass. Failure is reported with EXPECT because ASSERT contains a
  // return statement that a constructor does not allow.
  SpawnedEffects() {
    eng::SceneReport report;
    const char* kAssets = R"([
      {"type": "AnimatorController", "name": "Sweep", "fields": {"layers": [
        {"states": [{"name": "Sweep", "length": 2.0, "loop": true, "events": [{"time": 1.0, "op": "dustefect"}]}]}]}},
      {"type": "Template", "name": "Dust", "objects": [
        {"id": 1, "name": "Dust", "components": [{"type": "destroyeffect"}]}]},
      {"type": "Template", "name": "Cloud", "objects": [
        {"id": 1, "name": "Cloud", "components": [{"type": "ParticleSystem"}, {"type": "cloud_self"}]}]},
      {"type": "Template", "name": "TiltedCloud", "objects": [
        {"id": 1, "name": "Cloud", "rotation": [0, 0, 90],
         "components": [{"type": "ParticleSystem"}, {"type": "cloud_self", "fields": {"speed": 0.05}}]}]}
    ])";
    EXPECT_TRUE(assets.load(eng::Json::parse(kAssets), "effects.assets.json", "assets", report)) << report.to_string();
  }
  // The library hands out const assets while the component fields take mutable pointers, hence the
  // cast.
  eng::Template* get(const char* name) { return const_cast<eng::Template*>(assets.get<eng::Template>(name)); }
  int count(const std::string& name) const {
    int n = 0;
    for (eng::GameObject* o : world.objects())
      if (o->name == name && o->active_in_hierarchy()) ++n;  // the level's (kept copies are off)
    return n;
  }
  eng::AssetLibrary assets;
};

TEST_F(SpawnedEffects, BroomDustAppearsAtThePointAndClearsAfterASecond) {
  auto* broom = make_with<game::broomparticles>("broom");
  eng::GameObject* tip = make("tip", &broom->game_object());
  tip->transform().set_position({3, 0, 4});
  tip->transform().set_rotation(eng::math::euler(0, 45, 0));
  broom->pos = &tip->transform();
  broom->effects = get("Dust");
  // Animation events call the op by its text name, so the registered spelling "dustefect" has to
  // match the one in the animation data. Calling the method directly, as below, would not notice a
  // missing registration.
  const eng::ClassInfo* info = eng::Registry::global().find("broomparticles");
  ASSERT_NE(info, nullptr);
  ASSERT_NE(info->op("dustefect"), nullptr);
  broom->dustefect();
  eng::GameObject* dust = world.find("Dust");
  ASSERT_NE(dust, nullptr);
  EXPECT_TRUE(eng::math::approximately(dust->transform().position(), Vec3(3, 0, 4)));
  EXPECT_NEAR(dust->transform().euler_angles().y, 45.0f, 0.01f);
  // The dust is still there at 0.9 s and gone at 1.1 s, which brackets its one second of life.
  seconds(0.9f);
  EXPECT_EQ(count("Dust"), 1);
  seconds(0.2f);
  EXPECT_EQ(count("Dust"), 0);
}

TEST_F(SpawnedEffects, TheSweepAnimationRaisesDustOnceAPassAndEachCloudOfItClears) {
  eng::GameObject* broom = make("broom");
  auto* animator = broom->add_component<eng::Animator>();
  animator->controller = const_cast<eng::AnimatorController*>(assets.get<eng::AnimatorController>("Sweep"));
  auto* dust = broom->add_component<game::broomparticles>();
  dust->pos = &broom->transform();
  dust->effects = get("Dust");
  seconds(0.9f);
  // The events fall at 1 s and 3 s and each dust lasts 1 s. The checks at 0.9, 1.1 and 3.1 s thus
  // find none, the first, and the second alone. A leftover first cloud would make the last count
  // two.
  EXPECT_EQ(count("Dust"), 0);
  seconds(0.2f);
  EXPECT_EQ(count("Dust"), 1);
  seconds(2.0f);  // the second pass raised another; the first one is gone
  EXPECT_EQ(count("Dust"), 1);
}

TEST_F(Effects, BulletsGoAtTheirFirstHitAndBulletsAfterTheirLifeTime) {
  struct Case {
    const char* name;
    bool damage;     // BulletsDamage, else Bullet
    float hit_at;    // < 0: never hit
    float gone_by;   // seconds after the start it is gone
  };
  // `gone_by` matters only for shots that never hit. They are looked at after 3.1 s, so 3.05 means
  // gone by then and 99 means still flying.
  const Case cases[] = {{"bullet flies out its life", false, -1.0f, 3.05f},
                        {"bullet hits", false, 0.5f, 0.55f},
                        {"damage bullet hits", true, 0.5f, 0.55f},
                        {"damage bullet flies on", true, -1.0f, 99.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    eng::GameObject* o = make(c.name);
    eng::Behaviour* shot = nullptr;
    if (c.damage) {
      auto* d = o->add_component<game::BulletsDamage>();
      EXPECT_EQ(d->Damage, 34);
      shot = d;
    } else {
      auto* b = o->add_component<game::Bullet>();
      EXPECT_EQ(b->lifeTime, 3.0f);
      shot = b;
    }
    // A Ref turns false once its object is destroyed, so it can be tested after the shot is gone,
    // when the plain pointer `o` must no longer be used.
    eng::Ref<eng::GameObject> alive = o;
    if (c.hit_at >= 0.0f) {
      seconds(c.hit_at);
      ASSERT_TRUE(alive);
      shot->on_collision_enter(touch());
      frames(1);
      EXPECT_FALSE(alive);
      continue;
    }
    seconds(2.9f);
    EXPECT_TRUE(alive);
    seconds(0.2f);
    EXPECT_EQ(static_cast<bool>(alive), c.gone_by > 3.1f);
  }
  // A Bullet that hit after 0.5 s still has its 3 s lifetime pending. Waiting past it shows that a
  // timer for an object already gone does nothing and logs neither an error nor a warning.
  seconds(3.0f);  // the hit bullets' own timers come due after they went
  EXPECT_EQ(log.count(eng::LogLevel::Error), 0u);
  EXPECT_EQ(log.count(eng::LogLevel::Warning), 0u);
}

TEST_F(Effects, ParticleEffectIsRemovedOnceItsParticlesAreGone) {
  eng::GameObject* spark = make("spark");
  // Switched off while it is set up, so the system does not begin to play with its default loop
  // and duration.
  spark->set_active(false);
  auto* ps = spark->add_component<eng::ParticleSystem>();
  ps->loop = false;
  ps->duration = 1.0f;
  ps->startLifetime = 0.5f;
  spark->add_component<game::ParticleSystemAutoDestroy>();
  spark->set_active(true);
  eng::Ref<eng::GameObject> alive = spark;
  // The last particle is emitted at 1 s and dies at 1.5 s. At 1.3 s the object must remain
  // although emission is over, and at 1.7 s it must be gone.
  seconds(1.3f);  // emitting for 1 s, the last particles live 0.5 s more
  EXPECT_TRUE(alive);
  seconds(0.4f);
  EXPECT_FALSE(alive);
}

TEST_F(Effects, AnimationPlayerPlaysTheDefaultClipOfItsObjectOnAnyEntry) {
  eng::GameObject* flag = make("flag");
  auto* anim = flag->add_component<eng::Animation>();
  auto owned = std::make_unique<eng::AnimationClip>();
  owned->name = "wave";
  owned->length = 2.0f;
  anim->clip = owned.get();
  // Automatic play is off so that the clip can only be started by the visitor entering the pole's
  // trigger. The test's local `owned` keeps the clip alive for as long as the flag uses it.
  anim->playAutomatically = false;
  eng::GameObject* pole = make("pole");
  auto* player = pole->add_component<game::AnimationPlayer>();
  player->obj = flag;
  eng::GameObject* walker = make("walker");
  walker->add_component<eng::Rigidbody>()->is_kinematic = true;
  frames(1);
  // Only `obj` was set by the test; the player looks up the Animation on that object itself,
  // within the first frame.
  EXPECT_EQ(player->anim.get(), anim);
  EXPECT_FALSE(anim->is_playing());
  test::enter_trigger(world, *walker, *pole);
  EXPECT_TRUE(anim->is_playing("wave"));
}

TEST_F(Effects, UiButtonPressPlaysTheAnimatorAndRemovesTheButtonASecondLater) {
  eng::GameObject* ui = make("ui");
  auto* canvas = ui->add_component<eng::ui::Canvas>();
  // Canvas and button start disabled and the animator enabled, the opposite of what is expected
  // later. Each check below therefore proves that the presser changed something and did not just
  // find it so.
  canvas->set_enabled(false);
  eng::GameObject* b = make("Text", ui);
  auto* button = b->add_component<eng::ui::Button>();
  button->set_enabled(false);
  auto* animator = make("banner", ui)->add_component<eng::Animator>();
  auto* p = make_with<game::play_anim_on_ui_button>("presser");
  p->Text = button;
  p->ani = animator;
  p->yourcanvas = canvas;
  frames(1);
  EXPECT_FALSE(animator->enabled());
  EXPECT_TRUE(canvas->enabled());
  p->Press();
  EXPECT_TRUE(button->enabled());
  EXPECT_TRUE(animator->enabled());
  eng::Ref<eng::ui::Button> still = button;
  seconds(0.9f);
  EXPECT_TRUE(still);
  seconds(0.2f);
  EXPECT_FALSE(still);
  EXPECT_TRUE(b->active_self());  // the component goes, its object stays
}

TEST_F(Effects, FadesRunFromTheirStartAlphaWheneverEnabled) {
  struct Case {
    const char* name;
    bool in;
    float start, end;
  };
  const Case cases[] = {{"fadein", true, 0.0f, 1.0f}, {"fadeout", false, 1.0f, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    eng::GameObject* panel = make(c.name);
    auto* image = make("image", panel)->add_component<eng::ui::Image>();
    eng::GameObject* holder = make("holder", panel);
    holder->set_active(false);
    // Both kinds of fade share this base, so one loop can drive either through the same field and
    // the same FadeoutImage call.
    game::effects_detail::ImageFade* fade = nullptr;
    if (c.in)
      fade = holder->add_component<game::fadein>();
    else
      fade = holder->add_component<game::fadeout>();
    fade->fadeimage = image;
    for (int time = 0; time < 2; ++time) {  // every enable fades again
      // Half is neither kind's start value, so the check right after enabling proves that the fade
      // resets the alpha itself. Clearing the log makes the message checked below belong to this
      // enable and not an earlier one.
      image->set_renderer_alpha(0.5f);
      log.clear();
      holder->set_active(true);
      EXPECT_EQ(image->renderer_alpha(), c.start);
      EXPECT_TRUE(log.contains("Faderin"));
      seconds(0.2f);
      // Half way after 0.2 s and finished by 0.45 s fits a fade of about 0.4 s. The tolerance of
      // 0.06 allows for a couple of frames either way.
      EXPECT_NEAR(image->renderer_alpha(), 0.5f, 0.06f);
      seconds(0.25f);
      EXPECT_EQ(image->renderer_alpha(), c.end);
      holder->set_active(false);
    }
    holder->set_active(true);
    seconds(0.5f);
    fade->FadeoutImage();
    EXPECT_TRUE(log.contains("Faderout"));
    seconds(1.0f);
    // FadeoutImage takes about 2 s from full to nothing, so a fadein image stands at half after
    // one second. A fadeout image is already at 0 when it is called, so it has no half-way value
    // to check.
    if (c.in) {
      EXPECT_NEAR(image->renderer_alpha(), 0.5f, 0.03f);
    }
    seconds(1.1f);
    EXPECT_EQ(image->renderer_alpha(), 0.0f);
  }
}

// ---- View -------------------------------------------------------------------

TEST_F(Effects, SkySwapAndTextureSwapHappenAtTheStart) {
  eng::Material* day = material("day");
  eng::Material* dusk = material("dusk");
  engine->render.skybox = day;
  auto* swap = make_with<game::changeskybox>("sky");
  swap->secondskybox = dusk;
  eng::Material* wall = material("wall");
  eng::Material* floor = material("floor");
  eng::Texture bricks, tiles;
  auto* retex = make_with<game::lvl1scr>("retexture");
  // Materials and textures are paired by index: the wall gets the bricks and the floor the tiles.
  // Both lists need the same order.
  retex->chmats = {wall, floor};
  retex->chtexts = {&bricks, &tiles};
  frames(1);
  EXPECT_EQ(engine->render.skybox.get(), dusk);
  EXPECT_EQ(wall->mainTexture.get(), &bricks);
  EXPECT_EQ(floor->mainTexture.get(), &tiles);
}

TEST_F(Effects, FadingSkyPingPongsOverFiveSecondsEachWay) {
  eng::Material* sky = material("sky");
  // Blue fading to red makes the mix easy to read. At rate r the sky's red is r and its blue is 1
  // - r, so two channels check the blend from both ends.
  sky->color = eng::Color(0, 0, 1, 1);
  sky->set_color(eng::kSkyFadeColor, eng::Color(1, 0, 0, 1));
  engine->render.skybox = sky;
  auto* fade = make_with<game::FadeSkybox>("fade");
  frames(1);
  EXPECT_EQ(fade->skyBoxMat.get(), sky);
  struct Point {
    float at, rate;
  };
  // The rate climbs by 0.2 a second to 1 at 5 s and falls back to 0 at 10 s. The point at 12.5 s
  // shows that it then climbs again instead of stopping.
  const Point points[] = {{2.5f, 0.5f}, {5.0f, 1.0f}, {7.5f, 0.5f}, {10.0f, 0.0f}, {12.5f, 0.5f}};
  // One frame has already run above, so the clock starts at a sixtieth of a second and each wait
  // covers just the rest up to the next point.
  float now = 1.0f / 60.0f;
  for (const Point& p : points) {
    seconds(p.at - now);
    now = p.at;
    SCOPED_TRACE(p.at);
    EXPECT_NEAR(sky->get_float(eng::kSkyFadeRate), p.rate, 0.01f);
    EXPECT_NEAR(engine->render.sky_color().r, p.rate, 0.01f);
    EXPECT_NEAR(engine->render.sky_color().b, 1.0f - p.rate, 0.01f);
  }
  // A sky without a fade colour draws its own colour.
  sky->colors.clear();
  // Clearing the colours removes the fade colour but not `color`, which is still pure blue.
  EXPECT_EQ(engine->render.sky_color().b, 1.0f);
}

TEST_F(Effects, LevelCameraEffectSwitchesTheCameraOffAndTheDrunkViewOn) {
  eng::GameObject* cam = make("cam");
  auto* fx = make_with<game::cameraefectlvl1>("fx");
  fx->cam = cam;
  frames(1);
  EXPECT_FALSE(cam->active_self());
  EXPECT_TRUE(engine->camera_effects.drunk());
  // It stays on while the level lasts, and goes with the scene: the menu after
  // a won level is seen straight.
  frames(60);
  EXPECT_TRUE(engine->camera_effects.drunk());
  // The view is engine-wide state, so the component must switch it off when its object goes. If it
  // did not, the effect would carry over into the next scene.
  world.destroy(&fx->game_object());
  frames(1);
  EXPECT_FALSE(engine->camera_effects.drunk());
}

TEST_F(Effects, GogglesButtonIsUsableThreeSecondsInEighteenAndGivesThreeSecondsOfDrunkView) {
  auto* button = make("goggles button")->add_component<eng::ui::Button>();
  // The button, sparkles and canvas all start off, so finding the canvas shown and the button
  // usable proves that the goggles set them when they started.
  button->set_interactable(false);
  eng::GameObject* sparkles = make("sparkles");
  sparkles->set_active(false);
  eng::GameObject* canv = make("canv");
  canv->set_active(false);
  auto* g = make_with<game::gogles>("goggles");
  g->goglebtn = button;
  g->myparticle = sparkles;
  g->canv = canv;
  frames(1);
  EXPECT_EQ(game::gogles::instance, g);
  EXPECT_TRUE(canv->active_self());
  // The cycle: usable 0..3 s, resting 3..18 s, usable again 18..21 s.
  struct Point {
    float at;
    bool usable;
  };
  // One cycle is 18 s: 3 s usable, then 15 s of rest. Each pair of times sits 0.1 s to either side
  // of a change.
  const Point cycle[] = {{2.9f, true}, {3.1f, false}, {17.9f, false}, {18.1f, true}, {21.1f, false}};
  float now = 0.0f;
  for (const Point& p : cycle) {
    seconds(p.at - now);
    now = p.at;
    SCOPED_TRACE(p.at);
    EXPECT_EQ(button->interactable, p.usable);
  }
  // A press during the next usable spell: unusable at once, 3 s of goggles.
  seconds(36.5f - now);
  // The third usable spell runs from 36 to 39 s, so the press at 36.5 s falls early in it. The
  // button would otherwise stay usable for 2.5 s more, which shows that the press itself ends the
  // spell.
  ASSERT_TRUE(button->interactable);
  g->gogle();
  EXPECT_FALSE(button->interactable);
  EXPECT_TRUE(engine->camera_effects.drunk());
  EXPECT_TRUE(sparkles->active_self());
  seconds(2.9f);
  EXPECT_TRUE(engine->camera_effects.drunk());
  seconds(0.2f);
  EXPECT_FALSE(engine->camera_effects.drunk());
  EXPECT_FALSE(sparkles->active_self());
  // The cycle goes on: usable again at 54 s.
  seconds(54.1f - 39.6f);
  // The clock stood at 36.5 + 2.9 + 0.2 = 39.6 s before this wait. Being usable again just after
  // 54 s, three full cycles of 18, shows that a press does not shift the cycle.
  EXPECT_TRUE(button->interactable);
  world.destroy(&g->game_object());
  frames(1);
  // The shared instance pointer is cleared with its object, so later code does not find a
  // destroyed component through it.
  EXPECT_EQ(game::gogles::instance, nullptr);
}

TEST_F(Effects, RadarRangeChangesOnlyWhenThePlayerEnters) {
  eng::GameObject* hud_object = make("HUD");
  auto* hud = hud_object->add_component<game::HUD_PopupManager>();
  eng::GameObject* minimap = make("Minimap", hud_object);
  auto* radar = minimap->add_component<eng::MinimapNavigation>();
  hud->Minimap = minimap;
  struct Case {
    const char* name;
    bool indoor;  // radiuschanger, else radiusoutdoor
    const char* tag;
    float radius;  // afterwards, from 50
  };
  // Only the exact tag "Player" changes the range, to 20 indoors and 150 outdoors. A vehicle or an
  // untagged visitor leaves it at 50.
  const Case cases[] = {{"indoors, player", true, "Player", 20.0f},
                        {"indoors, vehicle", true, "PlayerVehicle", 50.0f},
                        {"outdoors, player", false, "Player", 150.0f},
                        {"outdoors, untagged", false, "Untagged", 50.0f}};
  float z = 0.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Put back to 50 for each case, a value neither class sets, so a range left over from the
    // previous case cannot pass for an unchanged one.
    radar->set_radar_radius(50.0f);
    eng::GameObject* door = make(c.name);
    // Each door stands 30 m beyond the last, which keeps earlier visitors out of the new door's
    // trigger.
    door->transform().set_position({0, 0, z += 30.0f});
    game::effects_detail::RadarRange* range = nullptr;
    if (c.indoor)
      range = door->add_component<game::radiuschanger>();
    else
      range = door->add_component<game::radiusoutdoor>();
    // `rad` receives the HUD object, not the radar. The radar itself sits on the child that the
    // HUD manager holds in its Minimap field.
    range->rad = hud_object;
    eng::GameObject* visitor = make(std::string("visitor ") + c.name);
    visitor->set_tag(c.tag);
    visitor->add_component<eng::Rigidbody>()->is_kinematic = true;
    test::enter_trigger(world, *visitor, *door);
    EXPECT_EQ(radar->radar_radius(), c.radius);
  }
}

// ---- Cloud field --------------------------------------------------------------

class CloudField : public SpawnedEffects {
 protected:
  // Builds a field whose three cloud kinds are one template, so the random choice between them
  // does not affect a test. It is switched on only when all fields are set, since it fills its box
  // at the start from these values.
  game::cloud_behav* field(const char* cloud, int max = 10, float x = 100.0f, float y = 20.0f, float z = 100.0f) {
    eng::GameObject* o = make("Sky");
    o->set_active(false);
    auto* f = o->add_component<game::cloud_behav>();
    f->cloud_1 = f->cloud_2 = f->cloud_3 = get(cloud);
    f->clusterx = x;
    f->clustery = y;
    f->clusterz = z;
    f->cloud_count_max = max;
    o->set_active(true);
    return f;
  }
  // Lists the clouds in child order, which puts the newest last in a fresh field. Objects already
  // marked for destruction are left out, because they remain children until the frame ends.
  std::vector<eng::GameObject*> clouds(const game::cloud_behav& f) const {
    std::vector<eng::GameObject*> out;
    for (std::size_t i = 0; i < f.transform().child_count(); ++i) {
      eng::GameObject& c = f.transform().child(i)->game_object();
      if (!c.destroying()) out.push_back(&c);
    }
    return out;
  }
};

TEST_F(CloudField, FillsItsBoxAtTheStartAndDresseachCloud) {
  game::cloud_behav* f = field("Cloud");
  EXPECT_EQ(f->cloud_count_max, 10);
  EXPECT_EQ(f->spawn_interval, 3);
  frames(2);
  EXPECT_EQ(f->cloud_count_cur, 10);
  const auto made = clouds(*f);
  ASSERT_EQ(made.size(), 10u);
  EXPECT_EQ(f->new_cloud.get(), made.back());
  for (eng::GameObject* c : made) {
    const Vec3 p = c->transform().local_position();
    EXPECT_GE(p.x, 1.0f);
    EXPECT_LE(p.x, 100.0f);
    EXPECT_GE(p.y, 1.0f);
    EXPECT_LE(p.y, 20.0f);
    auto* self = c->get_component<game::cloud_self>();
    EXPECT_EQ(self->cld_behav.get(), f);
    EXPECT_EQ(self->speed, 0.1f);
    const float size = self->prt_sys->startSize;
    EXPECT_GE(size, 900.0f);
    EXPECT_LE(size, 2499.0f);
    // The size has to be a whole number: casting it to int and back would change any fraction.
    EXPECT_EQ(size, static_cast<float>(static_cast<int>(size)));
    EXPECT_GE(self->prt_sys->startRotation, 1.0f);
    EXPECT_LE(self->prt_sys->startRotation, 269.0f);
  }
}

TEST_F(CloudField, ACloudThatLeavesTheBoxIsReplacedWithinTheInterval) {
  game::cloud_behav* f = field("Cloud", 3);
  frames(1);
  ASSERT_EQ(f->cloud_count_cur, 3);
  // One cloud at the far edge on x (0.1 a frame takes it out), two near the start.
  auto made = clouds(*f);
  ASSERT_EQ(made.size(), 3u);
  for (eng::GameObject* c : made) c->transform().set_local_position({2.0f, 3.0f, 50.0f});
  // At 0.1 a frame this cloud passes x = 100 after about five frames. The others start at x = 2
  // and drift less than 20 during the test, so they stay inside and the count falls by exactly
  // one.
  made[0]->transform().set_local_position({99.5f, 3.0f, 50.0f});
  eng::Ref<eng::GameObject> leaving = made[0];
  seconds(0.5f);
  // Leaving may destroy the cloud or only switch it off to be used again, so either counts as
  // gone.
  EXPECT_TRUE(!leaving || !leaving->active_in_hierarchy()) << "it left the sky";
  EXPECT_EQ(clouds(*f).size(), 2u);
  EXPECT_EQ(f->cloud_count_cur, 2);
  // The slot is refilled at the next spawn, 3 s after the field started,
  // the new cloud starting at x = 10.
  seconds(2.4f);
  // The field has run for about 2.9 s here, just short of its 3 s interval. The empty slot must
  // wait for the next spawn and is not refilled at once.
  EXPECT_EQ(f->cloud_count_cur, 2);
  seconds(0.2f);
  EXPECT_EQ(f->cloud_count_cur, 3);
  const float x = f->new_cloud->transform().local_position().x;  // drifted a few frames since
  EXPECT_GE(x, 10.0f);
  // A cloud put at x = 10 moves 0.1 a frame, and only a few frames can pass between the spawn and
  // this check, so 1.5 is ample room.
  EXPECT_LT(x, 11.5f);
  EXPECT_EQ(clouds(*f).size(), 3u);
  // The cloud that left came back as the new one, started afresh.
  EXPECT_EQ(f->new_cloud.get(), leaving.get());
  auto* self = f->new_cloud->get_component<game::cloud_self>();
  // A cloud that is used again needs its field, size and particles set up once more, just like a
  // new one. Particles left stopped would make it invisible.
  EXPECT_EQ(self->cld_behav.get(), f);
  EXPECT_GE(self->prt_sys->startSize, 900.0f);
  EXPECT_TRUE(self->prt_sys->is_playing());
}

TEST_F(CloudField, ACloudThatOnlyRisesOutOfTheBoxStays) {
  // Turned so that its own x points up: it rises, well above the box's
  // height, while its z creeps by a few hundredths a second.
  game::cloud_behav* f = field("TiltedCloud", 2, 100.0f, 5.0f, 100.0f);
  frames(2);
  std::vector<eng::Ref<eng::GameObject>> kept;
  for (eng::GameObject* c : clouds(*f)) {
    c->transform().set_local_position({50.0f, 2.0f, 50.0f});
    kept.emplace_back(c);
  }
  ASSERT_EQ(kept.size(), 2u);
  seconds(3.0f);
  for (auto& c : kept) {
    ASSERT_TRUE(c);
    // Three seconds are about 180 frames at 0.05 each, so the cloud climbs some 9 from its height
    // of 2 to about 11. That is more than twice the box's height of 5, yet it is kept.
    EXPECT_GT(c->transform().local_position().y, 10.0f);
    EXPECT_NEAR(c->transform().local_position().x, 50.0f, 0.01f);
  }
  EXPECT_EQ(f->cloud_count_cur, 2);
}

TEST_F(Effects, TheShippedCloudsStayWithinTheirCountAndKeepComing) {
  // The game's own cloud templates and a field shaped like the garden's.
  std::ifstream in(std::string(MISSION_SOURCE_DIR) + "/scenes/effects.assets.json");
  ASSERT_TRUE(in);
  eng::AssetLibrary shipped;
  eng::SceneReport report;
  // Only the "assets" part of the file is passed on, which has the same list form as the inline
  // text used by SpawnedEffects.
  ASSERT_TRUE(shipped.load(eng::Json::parse(in)["assets"], "effects.assets.json", "assets", report)) << report.to_string();
  eng::GameObject* o = make("Clouds");
  o->set_active(false);
  auto* f = o->add_component<game::cloud_behav>();
  f->cloud_1 = const_cast<eng::Template*>(shipped.get<eng::Template>("CloudSmall"));
  f->cloud_2 = const_cast<eng::Template*>(shipped.get<eng::Template>("CloudWide"));
  f->cloud_3 = const_cast<eng::Template*>(shipped.get<eng::Template>("CloudTall"));
  ASSERT_TRUE(f->cloud_1 && f->cloud_2 && f->cloud_3);
  f->clusterx = 40.0f;
  f->clustery = 6.0f;
  f->clusterz = 50.0f;
  f->cloud_count_max = 8;
  o->set_active(true);
  int most = 0, made_late = 0;
  eng::GameObject* last = nullptr;
  float last_x = 0.0f;
  for (int second = 0; second < 30; ++second) {
    seconds(1.0f);
    most = std::max(most, static_cast<int>(o->transform().child_count()));
    // A new cloud: another object, or the last one put at the start again (used again).
    const float x = f->new_cloud ? f->new_cloud->transform().local_position().x : 0.0f;
    // Clouds drift towards larger x, so a smaller x on the same object means it was put back at
    // the start. Comparing pointers alone would miss a cloud that was used again.
    if (f->new_cloud.get() != last || x < last_x) {
      last = f->new_cloud.get();
      ++made_late;
    }
    last_x = x;
    // Checked every second, because a count that slips below zero or above the maximum for a while
    // could look right again by the end.
    ASSERT_GE(f->cloud_count_cur, 0);
    ASSERT_LE(f->cloud_count_cur, 8);
  }
  EXPECT_LE(most, 9);  // eight, and one on its way out at the end of a frame
  EXPECT_GE(made_late, 5);  // one every 3 s while there is room
  EXPECT_EQ(log.count(eng::LogLevel::Error), 0u);
}

}  // namespace
