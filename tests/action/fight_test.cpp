// The fight button's combo and its clip events, the player's health bar and
// knock-out, the enemy's attack on approach and by its sensor ray, and the
// trap that wins a fight.
#include "tests/action/chase_fixture.hpp"

#include "engine/anim/controller.hpp"
#include "engine/anim/rig.hpp"
#include "engine/audio/audio.hpp"
#include "engine/scene/assets.hpp"
#include "game/action/chase_movers.hpp"
#include "game/action/fight.hpp"
#include "game/level/audio_manager.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

namespace {

using test::ChaseFixture;
using test::enter_trigger;
using test::leave_trigger;
using test::make_trigger_volume;

class Fight : public ChaseFixture {
 protected:
  void SetUp() override {
    ChaseFixture::SetUp();
    if (HasFatalFailure()) return;
    hero = make("Fighter");
    anim = &animator_on(*hero);
    f = hero->add_component<game::fight>();
    f->playeranim = anim;
    for (auto* cube : {&f->attackcube, &f->attackcube2, &f->attackcube3, &f->attackcube4})
      *cube = thing("AttackCube", false);
    f->pos = &make("HitPoint")->transform();
    f->pos->set_position(eng::Vec3(1.0f, 1.5f, 2.0f));
    f->effects = thing("HitEffect", false);
  }
  std::string state() const {
    const eng::AnimatorStateInfo s = anim->current_state(0);
    for (const char* n : {"KB_p_DoubleHooks", "KB_m_ElbowRound_L", "KB_m_BackKick_R"})
      if (s.is_name(n)) return n;
    return "";
  }
  eng::GameObject* hero = nullptr;
  eng::Animator* anim = nullptr;
  game::fight* f = nullptr;
};

TEST_F(Fight, TheComboChainsThreeMovesOnlyThroughTheClipsAndResets) {
  struct Step {
    const char* what;  // "press", "combo", "reset", "possible"
    int combostep;
    const char* state;  // the move playing after the step
    bool possible;
  };
  const std::vector<Step> steps = {
      {"press", 1, "KB_p_DoubleHooks", false},  // the first press plays at once
      {"possible", 1, "KB_p_DoubleHooks", true},
      {"press", 2, "KB_p_DoubleHooks", false},  // a press during a move starts nothing
      {"combo", 2, "KB_m_ElbowRound_L", false},
      {"press", 3, "KB_m_ElbowRound_L", false},
      {"combo", 3, "KB_m_BackKick_R", false},
      {"press", 4, "KB_m_BackKick_R", false},  // beyond the third press: no part of the combo
      {"combo", 4, "KB_m_BackKick_R", false},
      {"possible", 4, "KB_m_BackKick_R", true},
      {"reset", 0, "KB_m_BackKick_R", false},
      {"combo", 0, "KB_m_BackKick_R", false},
      {"press", 1, "KB_p_DoubleHooks", false},  // a new combo
  };
  int i = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << "step " << i++ << ": " << s.what);
    const std::string w = s.what;
    if (w == "press") f->fightbtn();
    else if (w == "combo") f->combo();
    else if (w == "reset") f->comboreset();
    else f->ComboPossible();
    EXPECT_EQ(f->combostep, s.combostep);
    EXPECT_EQ(state(), s.state);
    EXPECT_EQ(f->combopossible, s.possible);
    frames(1);
  }
}

TEST_F(Fight, BlowsSwitchTheFourHitVolumesAndTheEffectIsCopiedAtThePoint) {
  f->attacktrig();
  for (auto* cube : {&f->attackcube, &f->attackcube2, &f->attackcube3, &f->attackcube4})
    EXPECT_TRUE((*cube)->active_self());
  f->attacktrigoff();
  for (auto* cube : {&f->attackcube, &f->attackcube2, &f->attackcube3, &f->attackcube4})
    EXPECT_FALSE((*cube)->active_self());
  f->efect();
  f->efect();
  int copies = 0;
  for (eng::GameObject* o : world.objects())
    if (o != f->effects.get() && o->name.rfind("HitEffect", 0) == 0) {
      ++copies;
      EXPECT_NEAR(glm::length(o->transform().position() - eng::Vec3(1.0f, 1.5f, 2.0f)), 0.0f, 1e-4f);
      EXPECT_TRUE(o->active_self()) << "a copy is shown";
    }
  EXPECT_EQ(copies, 2) << "the copies stay";
}

eng::AssetLibrary& shipped_characters() {
  static eng::AssetLibrary* shipped = [] {
    auto* lib = new eng::AssetLibrary;  // kept for the process: the figures' parts point into it
    eng::SceneReport report;
    EXPECT_TRUE(lib->load_file(std::filesystem::path(MISSION_SOURCE_DIR) / "scenes" / "characters.assets.json", report))
        << report.to_string();
    return lib;
  }();
  return *shipped;
}

// The thug (a StraightWalker with the people's shipped moves on its figure)
// flinches when the player's hook lands on it, and only then: a hook thrown
// at the air leaves it standing.
TEST_F(Fight, APunchThatLandsMakesTheThugFlinchAndAMissDoesNot) {
  eng::AssetLibrary& shipped = shipped_characters();
  struct Case {
    const char* what;
    float thug_ahead;  // metres in front of the fighter
    bool flinches;
  };
  const Case cases[] = {{"lands", 1.0f, true}, {"misses", 6.0f, false}};
  float x = 60.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The fighter with the player's moves, its four hit volumes in front of it.
    eng::GameObject* fighter = make("Boxer");
    fighter->transform().set_position(eng::Vec3(x, 0.0f, 0.0f));
    eng::Animator& moves = animator_on(*fighter);
    moves.set_controller(shipped.get<eng::AnimatorController>("PlayerMoves"));
    auto* punch = fighter->add_component<game::fight>();
    punch->playeranim = &moves;
    int n = 0;
    for (auto* cube : {&punch->attackcube, &punch->attackcube2, &punch->attackcube3, &punch->attackcube4}) {
      eng::GameObject* v = thing("BlowVolume", false);
      v->transform().set_parent(&fighter->transform(), false);
      v->transform().set_local_position(eng::Vec3(n++ % 2 ? 0.3f : -0.3f, 1.2f, 0.7f));
      make_trigger_volume(*v, eng::Vec3(0.5f));
      *cube = v;
    }
    punch->pos = &fighter->transform();
    punch->effects = thing("Spark", false);
    // The thug, facing the fighter, with a body for the blows to land on.
    eng::GameObject* thug = make("Thug");
    thug->set_active(false);
    thug->transform().set_position(eng::Vec3(x, 0.0f, c.thug_ahead));
    eng::Animator& thug_moves = animator_on(*thug);
    thug_moves.set_controller(shipped.get<eng::AnimatorController>("PersonMoves"));
    thug->add_component<eng::Rig>()->model = shipped.get<eng::Template>("ManFigure");
    auto* body = thug->add_component<eng::BoxCollider>();
    body->size = eng::Vec3(0.8f, 1.9f, 0.8f);
    body->center = eng::Vec3(0.0f, 0.95f, 0.0f);
    auto* walker = thug->add_component<game::StraightWalker>();
    walker->target = &fighter->transform();
    walker->sight = 0.5f;  // stands where it is
    thug->set_active(true);
    x += 30.0f;
    frames(3);
    world.prepare_draw();
    const eng::Transform* neck = thug->transform().find("ManFigure/Hips/Spine/Neck");
    ASSERT_NE(neck, nullptr);
    const eng::Quat standing = neck->local_rotation();

    punch->fightbtn();
    bool flinched = false;
    float recoil = 0.0f;  // degrees the thug's head turned from how it stood
    for (int i = 0; i < 90; ++i) {
      frames(1);
      world.prepare_draw();  // posed as the window poses it
      flinched = flinched || thug_moves.current_state(0).is_name("Flinch");
      const float d = std::abs(glm::dot(standing, neck->local_rotation()));
      recoil = std::max(recoil, 2.0f * std::acos(std::min(1.0f, d)) * 57.29578f);
    }
    EXPECT_EQ(punch->combostep, 0) << "the hook ran out";
    EXPECT_EQ(flinched, c.flinches);
    if (c.flinches) EXPECT_GT(recoil, 20.0f) << "the head snaps back";
    else EXPECT_LT(recoil, 10.0f) << "no more than its idle sway";
    EXPECT_TRUE(thug_moves.current_state(0).is_name("Move")) << "back to standing after the flinch";
  }
}

// The player's controller the levels ship, on the player's figure, with the
// fight on an object of its own (as the chase level has it): the fight clips'
// events chain the combo, switch the hit volumes around each blow and show
// the effect, a combo that is not chained on ends with its move, and the
// figure's arms throw the blows.
TEST_F(Fight, ThePlayersShippedFightMovesChainTheComboOnAFightOfItsOwn) {
  eng::AssetLibrary* shipped = &shipped_characters();
  eng::GameObject* player = make("Player");
  anim = &animator_on(*player);
  anim->set_controller(shipped->get<eng::AnimatorController>("PlayerMoves"));
  eng::GameObject* model = make("BoyModel");
  model->set_active(false);  // dressed before it wakes
  model->transform().set_parent(&player->transform(), false);
  model->add_component<eng::Rig>()->model = shipped->get<eng::Template>("BoyFigure");
  model->set_active(true);
  f->playeranim = anim;
  frames(2);
  world.prepare_draw();  // the figure posed, as the window does before it draws
  const eng::Transform* elbow = player->transform().find("BoyModel/BoyFigure/Hips/Spine/ShoulderR/ElbowR");
  ASSERT_NE(elbow, nullptr);
  const eng::Quat guard = elbow->local_rotation();

  // One press: the hook alone, its blow, then back to 0.
  f->fightbtn();
  bool volumes_on = false;
  float punch = 0.0f;  // degrees the right elbow turned from where it stood
  for (int i = 0; i < 60 && f->combostep != 0; ++i) {
    frames(1);
    world.prepare_draw();
    volumes_on = volumes_on || f->attackcube->active_self();
    const float d = std::abs(glm::dot(guard, elbow->local_rotation()));
    punch = std::max(punch, 2.0f * std::acos(std::min(1.0f, d)) * 57.29578f);
  }
  EXPECT_GT(punch, 30.0f) << "the figure's arm throws the hook";
  EXPECT_EQ(f->combostep, 0) << "the hook's end resets a combo that was not chained on";
  EXPECT_TRUE(volumes_on);
  EXPECT_FALSE(f->attackcube->active_self()) << "off again after the blow";

  // Right away a new combo: a press during the hook chains the elbow, a press
  // during the elbow the kick, then the reset.
  std::vector<std::string> moves;
  auto note = [&] {
    const std::string now = state();
    if (!now.empty() && (moves.empty() || moves.back() != now)) moves.push_back(now);
  };
  f->fightbtn();
  note();
  for (int i = 0; i < 15; ++i, note()) frames(1);
  f->fightbtn();
  for (int i = 0; i < 60 && state() != "KB_m_ElbowRound_L"; ++i, note()) frames(1);
  f->fightbtn();
  for (int i = 0; i < 240 && f->combostep != 0; ++i, note()) frames(1);
  EXPECT_EQ(f->combostep, 0);
  EXPECT_EQ(moves, (std::vector<std::string>{"KB_p_DoubleHooks", "KB_m_ElbowRound_L", "KB_m_BackKick_R"}));
  int sparks = 0;
  for (eng::GameObject* o : world.objects())
    if (o != f->effects.get() && o->name.rfind("HitEffect", 0) == 0) ++sparks;
  EXPECT_EQ(sparks, 4) << "one effect a blow";

  // Two quick presses during the hook take the combo straight to the kick.
  f->fightbtn();
  f->fightbtn();
  f->fightbtn();
  moves.clear();
  for (int i = 0; i < 240 && f->combostep != 0; ++i, note()) frames(1);
  EXPECT_EQ(moves, (std::vector<std::string>{"KB_p_DoubleHooks", "KB_m_BackKick_R"}));
}

// --- Health and knock-out -------------------------------------------------------------------------

class Health : public ChaseFixture {
 protected:
  void SetUp() override {
    ChaseFixture::SetUp();
    if (HasFatalFailure()) return;
    body = volume("BodyVolume", eng::Vec3(20.0f, 0.0f, 0.0f));
    player = make("Fighter");
    anim = &animator_on(*player);
    h = body->add_component<game::playerhealth>();
    h->player = player;
    h->gm = gm;
    h->Mask = bar("HealthBar", 0.5f);
  }
  eng::GameObject* body = nullptr;
  eng::GameObject* player = nullptr;
  eng::Animator* anim = nullptr;
  game::playerhealth* h = nullptr;
};

TEST_F(Health, OnlyEnemyBlowsLowerTheBarAndEachBlowIsOne) {
  visit(*visitor("Wall", "Untagged"), *body);
  visit(*visitor("Friend", "Player"), *body);
  EXPECT_EQ(h->Mask->fill_amount(), 0.5f);
  EXPECT_FALSE(trigger_set(*anim, "damage"));
  eng::GameObject* fist = visitor("Fist", "ehit");
  enter_trigger(world, *fist, *body);
  frames(20);  // a fist that stays is one blow
  leave_trigger(world, *fist, *body);
  EXPECT_TRUE(trigger_set(*anim, "damage"));
  EXPECT_NEAR(h->Mask->fill_amount(), 0.5f - (0.02f + world.time().fixed_delta_time / 100.0f), 1e-5f);
  EXPECT_FALSE(h->knocked_out());
}

TEST_F(Health, ABarAtExactlyOneHundredthKnocksOutOnceAndLosesOnce) {
  h->Mask->set_fill_amount(0.011f);
  frames(3);
  EXPECT_FALSE(h->knocked_out()) << "above 0.01 the player stands";
  h->Mask->set_fill_amount(0.01f);
  frames(1);
  EXPECT_TRUE(h->knocked_out());
  EXPECT_TRUE(anim->current_state(0).is_name("KB_KO_Head"));
  EXPECT_EQ(reports(), 1);
  // More frames on the floor change nothing.
  frames(10);
  EXPECT_EQ(reports(), 1);
  EXPECT_EQ(log.count_containing("asdasd"), 1u);
  seconds(1.1f);
  EXPECT_TRUE(lost());
}

// --- The enemy ------------------------------------------------------------------------------------

TEST_F(ChaseFixture, TheEnemyAttacksWhenThePlayerComesCloseAndTheCamerasStopGuardingWalls) {
  eng::GameObject* near_enemy = volume("EnemyReach", eng::Vec3(20.0f, 0.0f, 0.0f));
  eng::GameObject* enemy = make("Enemy");
  eng::Animator& enemy_anim = animator_on(*enemy);
  auto* a = near_enemy->add_component<game::enemyattack>();
  a->enemy = enemy;
  a->clipcaam = make("CamA")->add_component<eng::Animator>();
  a->clipcaam2 = make("CamB")->add_component<eng::Animator>();
  visit(*visitor("Stranger", "enemy"), *near_enemy);
  EXPECT_FALSE(trigger_set(enemy_anim, "hamla"));
  EXPECT_TRUE(a->clipcaam->enabled());
  enter_trigger(world, *visitor("Hero", "Player"), *near_enemy);
  EXPECT_TRUE(trigger_set(enemy_anim, "hamla"));
  EXPECT_FALSE(a->clipcaam->enabled());
  EXPECT_FALSE(a->clipcaam2->enabled());
}

TEST_F(ChaseFixture, TheSensorRaySeesFiftyUnitsBehindOnItsLayersAndAttacksEveryFrameItSees) {
  struct Case {
    const char* what;
    float behind;  // distance of the box behind the sensor (negative: in front)
    int mask;
    bool attacks;
  };
  const Case cases[] = {
      {"behind", 10.0f, -1, true},
      {"in front", -10.0f, -1, false},
      {"too far", 55.0f, -1, false},
      {"not on its layers", 10.0f, 1 << 5, false},
  };
  float x = 100.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    eng::GameObject* sensor = make("Sensor");
    sensor->transform().set_position(eng::Vec3(x, 1.0f, 0.0f));
    eng::GameObject* seen = make("Seen");
    seen->transform().set_position(eng::Vec3(x, 1.0f, -c.behind));
    seen->add_component<eng::BoxCollider>()->size = eng::Vec3(2.0f);
    x += 20.0f;
    eng::GameObject* enemy = make("Enemy");
    eng::Animator& enemy_anim = animator_on(*enemy);
    auto* r = sensor->add_component<game::raytest>();
    r->enemy = enemy;
    r->layerMask = c.mask;
    log.clear();
    frames(1);
    EXPECT_EQ(trigger_set(enemy_anim, "hamla"), c.attacks);
    frames(2);
    EXPECT_EQ(log.count_containing("Hit"), c.attacks ? 3u : 0u);
    sensor->set_active(false);
  }
}

TEST_F(ChaseFixture, TheTrapSpringsOnTheEnemyAndWinsThreeSecondsLaterOnce) {
  eng::GameObject* trap_volume = volume("Trap", eng::Vec3(20.0f, 0.0f, 0.0f));
  eng::GameObject* enemy = visitor("Enemy", "enemy");
  eng::Animator& enemy_anim = animator_on(*enemy);
  auto* k = trap_volume->add_component<game::kneehurt>();
  k->aiplayer = enemy;
  k->trap = thing("OpenTrap");
  k->trap2 = thing("ClosedTrap", false);
  k->hurtcam = thing("HurtCamera", false);
  k->gm = gm;
  k->audioclip = make("TrapSound")->add_component<eng::AudioSource>();
  k->audioclip->clip = obj("Sound")->get_component<game::AudioManager>()->Win;
  const std::size_t plays = audio->count(eng::AudioEvent::Play);
  visit(*visitor("Hero", "Player"), *trap_volume);
  EXPECT_FALSE(k->sprung()) << "only the enemy springs it";
  enter_trigger(world, *enemy, *trap_volume);
  const double at = now();
  EXPECT_TRUE(trigger_set(enemy_anim, "hurt"));
  EXPECT_FALSE(controls_shown());
  EXPECT_FALSE(k->trap->active_self());
  EXPECT_TRUE(k->trap2->active_self());
  EXPECT_TRUE(k->hurtcam->active_self());
  EXPECT_EQ(audio->count(eng::AudioEvent::Play), plays + 1);
  leave_trigger(world, *enemy, *trap_volume);
  enter_trigger(world, *enemy, *trap_volume);  // stepping in again
  while (reports() == 0 && now() - at < 4.0) frames(1);
  EXPECT_NEAR(now() - at, 3.0, 0.05);
  seconds(0.5f);
  EXPECT_EQ(reports(), 1);
}

}  // namespace
