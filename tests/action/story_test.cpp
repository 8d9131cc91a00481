// The levels' story moments: the button pranks, the cutaways, the triggers
// that end a level, the prop switches, the chore slider and the scan-and-
// decide stations; and that a sequence started twice runs once.
#include "engine/render/renderer.hpp"
#include "engine/scene/assets.hpp"
#include "engine/ui/fader.hpp"
#include "game/action/story.hpp"
#include "game/level/level_cameras.hpp"
#include "game/level/level_manager.hpp"
#include "game/player/path_followers.hpp"
#include "tests/action/action_fixture.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using eng::Vec3;
using test::enter_trigger;
using test::leave_trigger;

// A level manager that only holds the level's state for the HUD and the
// triggers that reach it.
class QuietLevelManager : public game::LevelManager {
 public:
  // Publishes the instance and does nothing more. The base class's start is not called, so a test
  // has just the state its constructor or body has set.
  void start() override { instance = this; }
  // Left empty so that no per-frame work of the base class runs; when a test sees UseTimer change,
  // the change came from the trigger it is testing.
  void update() override {}
};

// Fixture with one player and the three managers wired to each other and to their static pointers.
// The helpers make bare props, animators and sounds, which a test hands to the script's fields; it
// then walks visitors in and reads the props, the outcome counts and the audio log back. Clips and
// materials belong to the fixture, since the components hold plain pointers to them.
class Story : public test::ActionFixture {
 protected:
  Story() {
    eng::GameObject* lm_object = make("LevelManager");
    // Tagged as well as published through the static pointer, so a script can reach the manager
    // either way.
    lm_object->set_tag(eng::Tag("LevelManager"));
    lm = lm_object->add_component<QuietLevelManager>();
    lm->gameManager = gm;
    lm->hudPopupManager = hud;
    lm->AudioManager = am;
    gm->levelManager = lm;
    // Set here although start() sets it too: the pointer has to be good before the manager's first
    // frame, because several tests enter a trigger without stepping any frames themselves.
    game::LevelManager::instance = lm;
    game::GameManager::Instance = gm;
    game::HUD_PopupManager::Instance = hud;
    player = visitor("Player", "Player");
  }
  // The static pointers outlive the fixture. Without this reset they would still point at this
  // test's managers when the next test, or one from another fixture, reads them. The body runs
  // before the base fixture is torn down.
  ~Story() override {
    game::LevelManager::instance = nullptr;
    game::GameManager::Instance = nullptr;
    game::HUD_PopupManager::Instance = nullptr;
  }

  // Looks at the enabled flag of the controls and not at an object's active state, so a script
  // that hid them by deactivating an object would not show up here.
  bool controls_shown() const { return hud->PlayerControls->enabled(); }
  // Wins and losses together: zero says that neither was reported, and a double report raises it
  // above one.
  int outcomes() const { return gm->won + gm->lost; }

  // A switched object, on or off to begin with.
  eng::GameObject* prop(const std::string& name, bool on = false) {
    eng::GameObject* o = make(name);
    o->set_active(on);
    return o;
  }
  // An animator with no controller: it keeps the parameters it is given.
  eng::Animator* animator(const std::string& name) { return make(name)->add_component<eng::Animator>(); }
  // Reads the parameter as a bool. There is no controller whose transitions could use it up, so a
  // value set once can still be checked seconds later, as "blast" is after the win.
  bool triggered(const eng::Animator& a, const char* name) const { return a.get_bool(name); }
  // The clip takes the object's name, and that name is what plays() counts by. The length matters
  // where a test needs the sound to be over, or still running, at a given moment.
  eng::AudioSource* sound(const std::string& name, float length = 1.0f) {
    eng::GameObject* o = make(name);
    auto* s = o->add_component<eng::AudioSource>();
    sounds.push_back(std::make_unique<eng::AudioClip>());
    sounds.back()->name = name;
    sounds.back()->length = length;
    s->clip = sounds.back().get();
    // Otherwise the source could start by itself and its Play event would be counted as if the
    // script had caused it.
    s->playOnAwake = false;
    return s;
  }
  // Counts Play events logged so far in the test, not sounds now playing. Nothing here resets the
  // count, so a loop that reuses one clip name would add its cases together.
  std::size_t plays(const std::string& clip) const { return audio->headless()->count(eng::AudioEvent::Play, clip); }
  eng::Material* material(const std::string& name) {
    materials.push_back(std::make_unique<eng::Material>());
    materials.back()->name = name;
    return materials.back().get();
  }
  // Walks `who` into the volume and out again.
  void visit(eng::GameObject& who, eng::GameObject& where) {
    // Entry and exit are both played so that a later entry by the same visitor is a new one.
    enter_trigger(world, who, where);
    leave_trigger(world, who, where);
  }

  QuietLevelManager* lm = nullptr;
  eng::GameObject* player = nullptr;
  // Held through unique_ptr so that the raw pointers given to sources and renderers stay valid
  // when the vector grows and moves its elements.
  std::vector<std::unique_ptr<eng::AudioClip>> sounds;
  std::vector<std::unique_ptr<eng::Material>> materials;
};

// ---- Button sequences -------------------------------------------------------

TEST_F(Story, PranksShowTheirCameraOnEntryAndWinOnceAfterTheButton) {
  // One prank to run through the shared steps. The build function sets the fields that belong to
  // one kind of prank; the loop sets those of the common base.
  struct Case {
    const char* name;
    // Returns the base type so one loop can drive both kinds; the checks at the end cast back to
    // the concrete type.
    std::function<game::story_detail::Prank&()> build;
    float win_after;
  };
  eng::Material* soot = material("Soot");
  const Case cases[] = {
      {"birthdayblast",
       [&]() -> game::story_detail::Prank& {
         auto& p = volume<game::birthdayblast>("Cake", Vec3(0, 0, 10));
         p.fire = prop("Fire");
         p.blast = prop("Blast");
         p.ChanegMaterial = soot;
         eng::GameObject* face = make("Face");
         face->add_component<eng::Renderer>();
         p.PlayerMaterial = {face};
         return p;
       },
       3.0f},
      {"spider",
       [&]() -> game::story_detail::Prank& {
         auto& p = volume<game::spider>("Web", Vec3(0, 0, -10));
         p.bircam2 = prop("CloseUp");
         p.audioclip = sound("Shriek");
         return p;
       },
       3.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both cases share one game manager and one HUD, so the first case's win and its hidden
    // controls must be undone before the second is judged.
    gm->won = 0;
    hud->onshowcontrol();
    game::story_detail::Prank& prank = c.build();
    prank.gm = manager;
    prank.playerai = animator("Victim");
    prank.birthcanvas = prop("PrankCanvas");
    prank.bircam = prop("PrankCam");
    // Starts shown, so that the check after the press sees it being switched off.
    prank.btn = prop("PrankButton", true);

    enter_trigger(world, *player, prank.game_object());
    EXPECT_FALSE(controls_shown());
    EXPECT_TRUE(prank.birthcanvas->active_self());
    EXPECT_TRUE(prank.bircam->active_self());

    prank.vlast();
    EXPECT_FALSE(prank.btn->active_self());
    seconds(0.5f);
    prank.vlast();  // pressed again: nothing new starts
    leave_trigger(world, *player, prank.game_object());
    enter_trigger(world, *player, prank.game_object());
    // With a win due at 3 s: 0.5 s have passed, and 3.0 - 0.5 - 0.2 = 2.3 more bring the clock to
    // 2.8 s, just short of it. The next 0.4 s lead to 3.2 s, just past it.
    seconds(c.win_after - 0.5f - 0.2f);
    EXPECT_EQ(gm->won, 0);
    seconds(0.4f);
    EXPECT_EQ(gm->won, 1);
    // Runs on to about 7.2 s. Had the second press at 0.5 s, or the re-entry, begun another
    // sequence, its win would have been counted by now.
    seconds(4.0f);
    EXPECT_EQ(gm->won, 1);

    // The pointer cast gives null for the other prank, which leads to the else branch. The
    // reference cast there throws std::bad_cast, so a third kind of prank needs a branch of its
    // own.
    if (auto* cake = dynamic_cast<game::birthdayblast*>(&prank)) {
      EXPECT_TRUE(triggered(*cake->playerai, "blast"));
      EXPECT_TRUE(cake->blast->active_self());
      EXPECT_FALSE(cake->fire->active_self());  // flared for its second only
      EXPECT_EQ(cake->PlayerMaterial[0]->get_component<eng::Renderer>()->shared_material(), soot);
    } else {
      auto& web = dynamic_cast<game::spider&>(prank);
      EXPECT_TRUE(triggered(*web.playerai, "scare"));
      // The entry camera has given way to the close-up; the two are not left on together.
      EXPECT_FALSE(web.bircam->active_self());
      EXPECT_TRUE(web.bircam2->active_self());
      EXPECT_EQ(plays("Shriek"), 1u);
    }
  }
}

TEST_F(Story, BirthdayBlastFlaresTheFireForOneSecondBeforeTheBlast) {
  auto& cake = volume<game::birthdayblast>("Cake", Vec3(0, 0, 10));
  cake.gm = manager;
  cake.playerai = animator("Victim");
  cake.birthcanvas = prop("Canvas");
  cake.bircam = prop("Cam");
  cake.btn = prop("Button", true);
  cake.fire = prop("Fire");
  cake.blast = prop("Blast");
  // Pressed without walking in first: the flare and the blast hang on the button alone, not on an
  // earlier entry.
  cake.vlast();
  EXPECT_TRUE(cake.fire->active_self());
  // The checks bracket the one-second mark: at 0.9 s there is no blast yet, at 1.1 s the blast is
  // on and the flames are off.
  seconds(0.9f);
  EXPECT_FALSE(cake.blast->active_self());
  seconds(0.2f);
  EXPECT_TRUE(cake.blast->active_self());
  EXPECT_FALSE(cake.fire->active_self());
}

TEST_F(Story, GiftOpensOnceAndLeavesTheControlsHidden) {
  auto& gift = volume<game::giftopeninmg>("Gift", Vec3(0, 0, 10));
  gift.gm = manager;
  gift.dummy = animator("Host");
  gift.dummy2 = animator("Guest");
  gift.dummy3 = prop("Present");
  gift.system = prop("GiftPanel");
  // A separate prop and not the volume itself. The script's own trigger therefore stays active,
  // and the second entry below really reaches it; it has to remember by itself that the gift is
  // open.
  gift.trigobj = prop("GiftVolume", true);
  enter_trigger(world, *player, gift.game_object());
  EXPECT_TRUE(gift.system->active_self());
  EXPECT_FALSE(controls_shown());
  gift.giftopen();
  EXPECT_TRUE(triggered(*gift.dummy, "open"));
  EXPECT_TRUE(triggered(*gift.dummy2, "open"));
  EXPECT_TRUE(gift.dummy3->active_self());
  EXPECT_FALSE(gift.system->active_self());
  EXPECT_FALSE(gift.trigobj->active_self());
  // A few frames are let through in case something gives the controls back late. Unlike the
  // selfie, this script does not return them.
  frames(3);
  EXPECT_FALSE(controls_shown());
  // Walking in again does not offer the opened gift again.
  leave_trigger(world, *player, gift.game_object());
  enter_trigger(world, *player, gift.game_object());
  EXPECT_FALSE(gift.system->active_self());
}

TEST_F(Story, JailDoorOffersItsButtonAndOpens) {
  auto& jail = volume<game::jailbrak>("Cell", Vec3(0, 0, 10));
  jail.jdor = animator("CellDoor");
  jail.player = animator("Prisoner");
  jail.jbtn = prop("FreeButton");
  // The bars start on and go off with the press, in the same call that sets both animators; no
  // time has to pass before the checks.
  jail.jdorobj = prop("Bars", true);
  enter_trigger(world, *player, jail.game_object());
  EXPECT_TRUE(jail.jbtn->active_self());
  jail.jai();
  EXPECT_TRUE(triggered(*jail.jdor, "free"));
  EXPECT_TRUE(triggered(*jail.player, "openjail"));
  EXPECT_FALSE(jail.jbtn->active_self());
  EXPECT_FALSE(jail.jdorobj->active_self());
  leave_trigger(world, *player, jail.game_object());
  enter_trigger(world, *player, jail.game_object());
  EXPECT_FALSE(jail.jbtn->active_self());  // the door is open: no button again
}

TEST_F(Story, StealsFireIsOutThreeSecondsAfterTheWaterAndTheObjectGoneSevenLater) {
  auto& bin = volume<game::steal>("BurningBin", Vec3(0, 0, 10));
  bin.firecanvas = prop("HoseCanvas");
  bin.fireobj = prop("Bin", true);
  bin.fire = prop("Flames", true);
  bin.water = prop("Water");
  enter_trigger(world, *player, bin.game_object());
  EXPECT_TRUE(bin.firecanvas->active_self());
  leave_trigger(world, *player, bin.game_object());
  EXPECT_FALSE(bin.firecanvas->active_self());

  // The clock starts here. The flames still burn at 2.9 s and are out at 3.1 s; the bin is still
  // there at 9.9 s and gone at 10.1 s, which is 3 s plus 7 s.
  bin.fireoff();
  EXPECT_TRUE(bin.water->active_self());
  seconds(2.0f);
  // If this press restarted the wait, the flames would last until 5 s and the check at 3.1 s would
  // fail.
  bin.fireoff();  // a second press does not start the water over
  seconds(0.9f);
  EXPECT_TRUE(bin.fire->active_self());
  seconds(0.2f);
  EXPECT_FALSE(bin.fire->active_self());
  EXPECT_FALSE(bin.water->active_self());
  seconds(2.0f);
  EXPECT_FALSE(bin.water->active_self());  // no second run turning it back on
  seconds(4.8f);
  EXPECT_TRUE(bin.fireobj->active_self());
  seconds(0.2f);
  EXPECT_FALSE(bin.fireobj->active_self());
}

// ---- Timed cutaways ---------------------------------------------------------

TEST_F(Story, HelpCutsAwayForTwoSecondsWhenTheWifeArrivesOnce) {
  auto& door = volume<game::help>("FrontDoor", Vec3(0, 0, 10));
  door.dummy = animator("Husband");
  door.cutcam = prop("CutCam");
  // These three begin switched on, because the cutaway is expected to turn them off and then back
  // on.
  door.vcontrols = prop("VehiclePanel", true);
  door.mbcontrols = prop("Stick", true);
  door.others = prop("Others", true);
  visit(*player, door.game_object());  // the player is not the wife
  EXPECT_FALSE(door.cutcam->active_self());

  // Placed at a height of 50, away from the door, so that she is not in the volume before the
  // entry is played. The tag decides who counts, hence the player's fruitless visit above.
  eng::GameObject* wife = visitor("Wife", "wife", Vec3(0, 50, 0));
  enter_trigger(world, *wife, door.game_object());
  EXPECT_TRUE(triggered(*door.dummy, "scare"));
  EXPECT_TRUE(door.cutcam->active_self());
  EXPECT_FALSE(door.mbcontrols->active_self());
  EXPECT_FALSE(door.vcontrols->active_self());
  EXPECT_FALSE(door.others->active_self());
  seconds(1.0f);
  leave_trigger(world, *wife, door.game_object());
  enter_trigger(world, *wife, door.game_object());  // no second cutaway
  // 2.1 s after the first entry. A second cutaway begun by the re-entry at 1.0 s would hold the
  // camera until 3.0 s and so fail the next check.
  seconds(1.1f);
  EXPECT_FALSE(door.cutcam->active_self());
  EXPECT_TRUE(door.mbcontrols->active_self());
  EXPECT_TRUE(door.vcontrols->active_self());
  EXPECT_TRUE(door.others->active_self());
  // At about 4.1 s the controls are still on, so no late second run has taken them away again.
  seconds(2.0f);
  EXPECT_TRUE(door.mbcontrols->active_self());
}

TEST_F(Story, SelfieHoldsTheControlsForFourSecondsAndGoes) {
  eng::GameObject* spot = make("SelfieSpot");
  spot->transform().set_position(Vec3(0, 0, 10));
  test::make_trigger_volume(*spot);
  auto* shot = spot->add_component<game::selfie>();
  shot->gm = manager;
  // The object to switch off is the very one the script sits on, so the sequence ends by removing
  // its own volume. This is why the spot is built by hand here: its pointer is needed for the
  // field.
  shot->selfietrig = spot;
  shot->selfiecanvas = prop("SelfieCanvas");
  shot->player = animator("Poser");
  shot->camclick = sound("Click");
  // Shown first, so that the check for hidden controls after the entry can fail if the script does
  // nothing.
  hud->onshowcontrol();
  enter_trigger(world, *player, *spot);
  EXPECT_EQ(plays("Click"), 1u);
  EXPECT_TRUE(triggered(*shot->player, "texton"));
  EXPECT_FALSE(controls_shown());
  EXPECT_TRUE(shot->selfiecanvas->active_self());
  // Still held at 3.9 s and given back by 4.1 s, on either side of the four-second mark.
  seconds(3.9f);
  EXPECT_FALSE(controls_shown());
  seconds(0.2f);
  EXPECT_TRUE(controls_shown());
  EXPECT_TRUE(triggered(*shot->player, "textoff"));
  EXPECT_FALSE(shot->selfiecanvas->active_self());
  EXPECT_FALSE(spot->active_self());
}

TEST_F(Story, HomecomingGreetsTwiceOnTheFirstVisitOnly) {
  auto& home = volume<game::homecoming>("Home", Vec3(0, 0, 10));
  home.clip1 = sound("Hello", 0.5f);
  home.clip2 = sound("WelcomeBack", 0.5f);
  enter_trigger(world, *player, home.game_object());
  // The first greeting falls between 1.1 s and 1.3 s after the entry, so it does not sound at the
  // door itself.
  seconds(1.1f);
  EXPECT_EQ(plays("Hello"), 0u);
  seconds(0.2f);
  EXPECT_EQ(plays("Hello"), 1u);
  // Re-entered while the second greeting is still to come. Both counts stay at one about 6 s
  // later, so the new entry neither repeats the first greeting nor doubles the second.
  leave_trigger(world, *player, home.game_object());
  enter_trigger(world, *player, home.game_object());
  seconds(2.0f);
  EXPECT_EQ(plays("WelcomeBack"), 1u);
  seconds(4.0f);
  EXPECT_EQ(plays("Hello"), 1u);
  EXPECT_EQ(plays("WelcomeBack"), 1u);
}

// Four scripts run side by side on one clock, with no trigger involved. The waits add up to checks
// at about 3.8, 4.2, 4.7, 11.7, 12.3 and 17.3 s, which straddle the moments at which the scripts
// act.
TEST_F(Story, StartedScriptsActAfterTheirWaits) {
  // The lesson: the teacher stops, the quiz and the intro camera come 12 s in.
  eng::GameObject* teacher = make("Teacher");
  auto* teacher_anim = teacher->add_component<eng::Animator>();
  eng::GameObject* cam = make("QuizCam");
  auto* intro = cam->add_component<game::LevelStartCutscene>();
  // Off to begin with, so that its being enabled at 12 s can only come from the lesson.
  intro->set_enabled(false);
  auto* lesson = make_with<game::Lvl3scr>("Lesson");
  lesson->teacher = teacher;
  lesson->cam = cam;
  lesson->quizgame = prop("Quiz");
  // The trap springs at 4 s with its sound.
  auto* snare = make_with<game::trap>("Snare");
  snare->mtrap = prop("Jaws");
  snare->audioclip = sound("Snap");
  // The flag ceremony wins at 12 s, its animator on from the start.
  eng::GameObject* flag = make("Flag");
  auto* flag_anim = flag->add_component<eng::Animator>();
  flag_anim->set_enabled(false);
  auto* ceremony = make_with<game::Lvl4scr>("Ceremony");
  ceremony->gamemanager = manager;
  ceremony->flaganimator = flag;
  // The night sound at 4.5 s, once.
  auto* night = make_with<game::HorroaudioTimer>("NightSound");
  // The clip lasts just half a second. A script that played it again whenever the source fell
  // silent would be caught by the count at the end.
  night->AudioFile = sound("Howl", 0.5f);

  // Lets the scripts' start run; the flag's animator is expected on from that point, long before
  // the win.
  frames(2);
  EXPECT_TRUE(flag_anim->enabled());
  seconds(3.8f);
  EXPECT_FALSE(snare->mtrap->active_self());
  seconds(0.4f);
  EXPECT_TRUE(snare->mtrap->active_self());
  EXPECT_EQ(plays("Snap"), 1u);
  EXPECT_EQ(plays("Howl"), 0u);
  seconds(0.5f);
  EXPECT_EQ(plays("Howl"), 1u);
  EXPECT_TRUE(night->enterd);
  seconds(7.0f);  // 11.7 s
  EXPECT_FALSE(lesson->quizgame->active_self());
  EXPECT_TRUE(teacher_anim->enabled());
  EXPECT_EQ(gm->won, 0);
  seconds(0.6f);
  EXPECT_TRUE(lesson->quizgame->active_self());
  EXPECT_FALSE(teacher_anim->enabled());
  EXPECT_TRUE(intro->enabled());
  EXPECT_EQ(gm->won, 1);
  seconds(5.0f);
  EXPECT_EQ(plays("Howl"), 1u);  // the sound long over: never again
  EXPECT_EQ(gm->won, 1);
}

TEST_F(Story, TransponderFadesThePlayerOverSwapsTheWorldsAndHandsOver) {
  eng::GameObject* fader_object = make("Fader");
  fader_object->add_component<eng::ui::RectTransform>();
  hud->fader = fader_object->add_component<eng::ui::ScreenFader>();
  eng::GameObject* passages = make("Passages");
  // The two passages are siblings in order under one parent. No field names the second one, yet it
  // must come on once the first is used.
  eng::GameObject* first = make("ToTheCellar", passages);
  first->transform().set_position(Vec3(0, 0, 10));
  test::make_trigger_volume(*first);
  auto* down = first->add_component<game::Transponder>();
  eng::GameObject* second = make("ToTheHall", passages);
  second->transform().set_position(Vec3(0, 0, 30));
  test::make_trigger_volume(*second);
  auto* up = second->add_component<game::Transponder>();
  // Hidden until the first passage hands over, which makes the later check for an active second
  // passage meaningful.
  second->set_active(false);
  eng::GameObject* cellar = make("CellarSpot");
  cellar->transform().set_position(Vec3(40, 0, 0));
  eng::GameObject* house = prop("House", true);
  eng::GameObject* basement = prop("Basement", false);
  // Both passages get the same old and new environment. After the first use the house is off and
  // the basement on, so the second use has to flip each from its present state; setting old off
  // and new on again would change nothing.
  for (game::Transponder* t : {down, up}) {
    t->TargetLocation = &cellar->transform();
    t->OldEnv = house;
    t->NewEnv = basement;
  }
  // One frame for start, in which the script finds its level manager; the pointer is not assigned
  // by the test.
  frames(1);
  EXPECT_EQ(down->LM.get(), lm);  // the level's own manager

  enter_trigger(world, *player, *first);
  // Three steps on one clock: at 0.3 s the screen is darkening, by 0.6 s the player has been moved
  // and the worlds swapped, by 1.1 s the next passage is on and this one is gone.
  seconds(0.3f);
  EXPECT_GT(hud->fader->alpha(), 0.0f);  // going dark
  seconds(0.3f);
  EXPECT_NEAR(player->transform().position().x, 40.0f, 1e-3f);
  EXPECT_TRUE(basement->active_self());
  EXPECT_FALSE(house->active_self());
  seconds(0.5f);
  EXPECT_TRUE(second->active_self());
  EXPECT_EQ(obj_named("ToTheCellar"), nullptr);
  seconds(2.0f);
  EXPECT_NEAR(hud->fader->alpha(), 0.0f, 1e-3f);  // light again

  // The second passage swaps the worlds back; the last one stays.
  player->transform().set_position(Vec3(0, 100, 0));
  // Steps the world with the player far above both volumes, so the entry into the second passage
  // is a fresh one.
  frames(2);
  enter_trigger(world, *player, *second);
  seconds(1.2f);
  EXPECT_TRUE(house->active_self());
  EXPECT_FALSE(basement->active_self());
  EXPECT_NE(obj_named("ToTheHall"), nullptr);
}

// ---- Instant outcomes -------------------------------------------------------

struct OutcomeCase {
  // Also drives the test: the first word picks the component to build, and for Lvl6scr the
  // presence of "go" in the text sets its switch. Rewording a name can change what is tested.
  const char* name;
  const char* tag;  // what walks in
  int won, lost;    // the game manager's outcomes after two entries
};

TEST_F(Story, OutcomeTriggersReportOnceForWhatTheyReactTo) {
  // Each built fresh with what would set it off (or not).
  const OutcomeCase cases[] = {
      {"alertcap, the player", "Player", 0, 1},      {"alertcap, a passer-by", "ped", 0, 0},
      {"lvfaburn, anything", "crate", 0, 1},         {"thiefdetector, the player", "Player", 0, 1},
      {"thiefdetector, a passer-by", "ped", 0, 0},   {"Lvl6scr go, the player", "Player", 1, 0},
      {"Lvl6scr clear, the player", "Player", 0, 1}, {"Lvl6scr, a passer-by", "ped", 0, 0},
      {"ballcol, a banana", "banana", 1, 0},         {"ballcol, the player", "Player", 0, 0},
      {"ballroll, a banana", "banana", 1, 0},        {"bannafall, a banana", "banana", 1, 0},
      {"bannafall, the player", "Player", 0, 0},
  };
  // Raised by 10 before each use, giving 20, 30 and so on. Volumes of finished cases stay in the
  // world, and the spacing keeps a later visitor out of them.
  float z = 10.0f;
  for (const OutcomeCase& c : cases) {
    SCOPED_TRACE(c.name);
    gm->won = gm->lost = 0;
    // Set again for each case, so that a stopped clock seen afterwards belongs to this case.
    lm->UseTimer = true;
    // Cuts the name at its first space or comma: "Lvl6scr go, the player" gives "Lvl6scr" and
    // "ballcol, a banana" gives "ballcol".
    const std::string kind = std::string(c.name).substr(0, std::string(c.name).find_first_of(" ,"));
    eng::GameObject* where = make(kind);
    where->transform().set_position(Vec3(0, 0, z += 10.0f));
    test::make_trigger_volume(*where);
    // These four are made for all cases, used or not, so the checks below need no null tests.
    eng::Animator* slipper = animator("Slipper");
    eng::GameObject* laugh = prop("Laugh");
    eng::GameObject* evcam = prop("EventCam");
    eng::GameObject* cheer = prop("Cheer");
    if (kind == "alertcap") where->add_component<game::alertcap>()->gm = manager;
    if (kind == "lvfaburn") where->add_component<game::lvfaburn>()->gm = manager;
    if (kind == "thiefdetector") {
      auto* d = where->add_component<game::thiefdetector>();
      d->gm = manager;
      // The case name is part of the clip name, which keeps the counts of the two detector cases
      // apart.
      d->alert = sound(std::string("Siren ") + c.name);
    }
    if (kind == "Lvl6scr") {
      auto* g = where->add_component<game::Lvl6scr>();
      g->gamemanager = manager;
      // True for "Lvl6scr go, the player" alone; the passer-by is therefore tried with the switch
      // off.
      g->go = std::string(c.name).find("go") != std::string::npos;
    }
    if (kind == "ballcol") where->add_component<game::ballcol>()->ped = slipper;
    if (kind == "ballroll") {
      auto* b = where->add_component<game::ballroll>();
      b->ped = slipper;
      b->laugh = laugh;
    }
    if (kind == "bannafall") {
      auto* b = where->add_component<game::bannafall>();
      b->myPlayer = slipper;
      b->evcam = evcam;
      b->sucesssound = cheer;
    }
    eng::GameObject* who = visitor(std::string("visitor ") + c.name, c.tag, Vec3(0, 60, 0));
    // A second visitor with the same tag. Reporting once must hold for the volume as a whole and
    // not merely for one visitor who returns.
    eng::GameObject* another = visitor(std::string("another ") + c.name, c.tag, Vec3(0, 70, 0));
    visit(*who, *where);
    enter_trigger(world, *another, *where);
    frames(2);
    EXPECT_EQ(gm->won, c.won);
    EXPECT_EQ(gm->lost, c.lost);
    // Wins other than Lvl6scr's are all slips on a banana, and these set "bana" on the animator.
    if (c.won && kind != "Lvl6scr") {
      EXPECT_TRUE(triggered(*slipper, "bana"));
    }
    if (kind == "ballcol") {
      // With a banana, won is 1 and the clock must have stopped; with the player, won is 0 and it
      // must still be running.
      EXPECT_EQ(lm->UseTimer, c.won == 0);
    }  // a slip stops the clock
    // Checked without looking at the outcome, because the table has just the one winning case for
    // this kind.
    if (kind == "ballroll") {
      EXPECT_TRUE(laugh->active_self());
    }
    if (kind == "bannafall") {
      EXPECT_EQ(evcam->active_self(), c.won == 1);
    }
    if (kind == "bannafall") {
      EXPECT_EQ(cheer->active_self(), c.won == 1);
    }
    if (kind == "thiefdetector") {
      // The expected loss count serves as the expected number of sirens: one for the player
      // although two visitors came in, none for the passer-by.
      EXPECT_EQ(plays(std::string("Siren ") + c.name), std::size_t(c.lost));
    }
    if (kind == "thiefdetector" && c.lost) {
      EXPECT_FALSE(controls_shown());
    }
  }
}

TEST_F(Story, Lvl6scrWithGoClearFailsTheMomentThePlayerEnters) {
  // The switch is left as constructed, which has to mean off for this test to see a loss.
  auto& gate = volume<game::Lvl6scr>("Gate", Vec3(0, 0, 10));
  gate.gamemanager = manager;
  enter_trigger(world, *player, gate.game_object());
  EXPECT_EQ(gm->lost, 1);
  EXPECT_EQ(gm->won, 0);
}

TEST_F(Story, TheRivalAtTheFinishFailsTheLevelThroughTheLevelManagerOnce) {
  auto& finish = volume<game::RaceDestination>("Finish", Vec3(0, 0, 10));
  frames(1);
  EXPECT_EQ(finish.LM.get(), lm);
  visit(*player, finish.game_object());
  EXPECT_EQ(outcomes(), 0);
  eng::GameObject* rival = visitor("RivalCar", "Rival", Vec3(0, 50, 0));
  // Turned on first, so that the false at the end shows the level manager's clock being stopped by
  // the loss.
  lm->UseTimer = true;
  visit(*rival, finish.game_object());
  enter_trigger(world, *rival, finish.game_object());
  EXPECT_EQ(gm->lost, 1);
  EXPECT_FALSE(lm->UseTimer);
}

TEST_F(Story, TruckloadShowsTheFailPopupItselfAndHoldsTheTruck) {
  eng::GameObject* popups = make("PopCanvas");
  popups->add_component<eng::ui::RectTransform>();
  hud->PopCanvas = popups->add_component<eng::ui::Canvas>();
  // Off at first; the failure must enable the canvas as well as the popup, or the popup would not
  // be drawn.
  hud->PopCanvas->set_enabled(false);
  hud->LevelFailPopup = prop("LevelFailPopup");
  eng::GameObject* truck = make("Truck");
  auto* body = truck->add_component<eng::Rigidbody>();
  // Keeps gravity and contacts from moving the truck, as the drag value is the one thing checked
  // on it.
  body->is_kinematic = true;
  auto& bed = volume<game::truckload>("TruckBed", Vec3(0, 0, 10));
  bed.car = truck;
  visit(*player, bed.game_object());
  EXPECT_FALSE(hud->LevelFailPopup->active_self());
  eng::GameObject* crate = visitor("Crate", "crate", Vec3(0, 50, 0));
  enter_trigger(world, *crate, bed.game_object());
  EXPECT_TRUE(hud->LevelFailPopup->active_self());
  EXPECT_TRUE(hud->PopCanvas->enabled());
  EXPECT_FALSE(hud->HUD->enabled());
  EXPECT_EQ(body->drag, game::truckload::kHeldDrag);
  EXPECT_EQ(outcomes(), 0);  // the game manager is not told
}

// ---- Prop switches ----------------------------------------------------------

TEST_F(Story, PropSwitchesReactToTheirOwnVisitors) {
  eng::GameObject* key = prop("Key");
  auto& keyspot = volume<game::keypick>("KeySpot", Vec3(0, 0, 10));
  keyspot.pickkey1 = key;
  eng::GameObject* sign = prop("Sign", true);
  auto& off = volume<game::DeActivator>("SignOff", Vec3(0, 0, 20));
  off.obj = sign;
  eng::GameObject* boy = prop("Boy", true);
  eng::GameObject* girl = prop("Girl", true);
  auto& gate = volume<game::setoff>("SchoolGate", Vec3(0, 0, 30));
  gate.boy = boy;
  gate.girl = girl;
  eng::GameObject* walking = prop("WalkingBoy", true);
  eng::GameObject* slipping = prop("SlippingBoy");
  auto& puddle = volume<game::slip>("Puddle", Vec3(0, 0, 40));
  puddle.walkingplayer = walking;
  puddle.sliperplayer = slipping;

  // Visitors wait at different heights above the volumes, so none is inside one before its visit
  // is played.
  eng::GameObject* ped = visitor("Ped", "ped", Vec3(0, 60, 0));
  visit(*ped, keyspot.game_object());
  EXPECT_FALSE(key->active_self());
  visit(*player, keyspot.game_object());
  EXPECT_TRUE(key->active_self());
  visit(*ped, off.game_object());
  EXPECT_FALSE(sign->active_self());  // anything

  eng::GameObject* b = visitor("B", "b", Vec3(0, 70, 0));
  eng::GameObject* g = visitor("G", "g", Vec3(0, 80, 0));
  // The player's visit must change nothing: right after it, the boy's visit switches off the boy
  // alone and the girl is still shown.
  visit(*player, gate.game_object());
  visit(*b, gate.game_object());
  EXPECT_FALSE(boy->active_self());
  EXPECT_TRUE(girl->active_self());
  visit(*g, gate.game_object());
  EXPECT_FALSE(girl->active_self());
  EXPECT_TRUE(gate.game_object().active_self());
  eng::GameObject* box = visitor("Box", "boxx", Vec3(0, 90, 0));
  // The gate switches itself off during this entry, so there is no active volume left to walk out
  // of, as visit() would.
  ride_into(*box, gate.game_object());  // the gate goes with the box
  EXPECT_FALSE(gate.game_object().active_self());

  // The girl's tag has no effect on the puddle, though it worked at the gate; the swap to the
  // slipping figure waits for the boy's.
  visit(*g, puddle.game_object());
  EXPECT_TRUE(walking->active_self());
  visit(*b, puddle.game_object());
  EXPECT_FALSE(walking->active_self());
  EXPECT_TRUE(slipping->active_self());
}

TEST_F(Story, WalkingChildStopsAndStands) {
  eng::GameObject* kid = visitor("Kid", "ped", Vec3(0, 60, 0));
  auto* walk = kid->add_component<game::NM_MoveToDes>();
  walk->set_enabled(false);  // no mesh here: only its switch matters
  auto* anim = kid->add_component<eng::Animator>();
  // On again before the visits; if it stayed off, the last check would pass without the crossing
  // doing anything.
  walk->set_enabled(true);
  auto& crossing = volume<game::stop_kids>("Crossing", Vec3(0, 0, 10));
  visit(*player, crossing.game_object());
  EXPECT_TRUE(walk->enabled());
  enter_trigger(world, *kid, crossing.game_object());
  EXPECT_FALSE(walk->enabled());
  (void)anim;
}

TEST_F(Story, PlayerTouchesSetBoolsMaterialsAndSounds) {
  auto& ball = volume<game::ballmove>("Ball", Vec3(0, 0, 10));
  ball.myplayer = animator("Pusher");
  // This parameter follows the player's presence: set while inside and cleared on leaving, not
  // left on like the one-time switches.
  enter_trigger(world, *player, ball.game_object());
  EXPECT_TRUE(ball.myplayer->get_bool("pushball"));
  leave_trigger(world, *player, ball.game_object());
  EXPECT_FALSE(ball.myplayer->get_bool("pushball"));

  eng::Material* cap = material("Cap");
  auto& hat = volume<game::Kap>("HatStand", Vec3(0, 0, 20));
  hat.ChanegMaterial = cap;
  eng::GameObject* head = make("Head");
  head->add_component<eng::Renderer>();
  hat.PlayerMaterial = {head};
  eng::GameObject* ped = visitor("Ped", "ped", Vec3(0, 60, 0));
  // A passer-by goes first at the stand, and at the alarm and the dark corner below, so that the
  // later change is known to come from the player's tag.
  visit(*ped, hat.game_object());
  EXPECT_NE(head->get_component<eng::Renderer>()->shared_material(), cap);
  visit(*player, hat.game_object());
  EXPECT_EQ(head->get_component<eng::Renderer>()->shared_material(), cap);

  auto& alarm = volume<game::firealarm>("AlarmPanel", Vec3(0, 0, 30));
  alarm.alrmfire = sound("FireBell");
  auto& shriek = volume<game::scream>("DarkCorner", Vec3(0, 0, 40));
  shriek.audio = sound("Scream");
  visit(*ped, alarm.game_object());
  visit(*ped, shriek.game_object());
  EXPECT_EQ(plays("FireBell") + plays("Scream"), 0u);
  visit(*player, alarm.game_object());
  visit(*player, shriek.game_object());
  EXPECT_EQ(plays("FireBell"), 1u);
  EXPECT_EQ(plays("Scream"), 1u);

  // The button-driven pair: the siren on and paused, the figure off and on.
  auto* siren = make_with<game::policealarm>("Siren");
  // Five seconds long, so that a silent source after exit() is due to the call and not to the clip
  // having ended.
  siren->alarm = sound("Wail", 5.0f);
  siren->enter();
  EXPECT_TRUE(siren->alarm->is_playing());
  siren->exit();
  EXPECT_FALSE(siren->alarm->is_playing());
  auto* guard = make_with<game::aioff>("Guard");
  guard->aichar = prop("GuardFigure", true);
  guard->aioofcah();
  EXPECT_FALSE(guard->aichar->active_self());
  guard->aionfcah();
  EXPECT_TRUE(guard->aichar->active_self());
}

TEST_F(Story, FootprintsAppearFromTenSecondsEveryThreeAndLastTen) {
  eng::AssetLibrary assets;
  eng::SceneReport report;
  ASSERT_TRUE(assets.load(eng::Json::parse(R"([{"type": "Template", "name": "Footprint", "objects": [
      {"id": 1, "name": "Footprint", "components": []}]}])"),
                          "story.assets.json", "assets", report))
      << report.to_string();
  eng::GameObject* feet = make("Feet");
  feet->transform().set_position(Vec3(3, 0, 7));
  auto& steps = volume<game::footstepsinitiate>("Hallway", Vec3(0, 0, 10));
  // The library hands out a pointer to const and the field takes a plain one. The library owns the
  // template, so it stays in scope for as long as footprints are spawned.
  steps.footprint = const_cast<eng::Template*>(assets.get<eng::Template>("Footprint"));
  steps.feetposition = &feet->transform();
  steps.feetrot = &feet->transform();
  // Matches by prefix, so spawned copies count whatever follows the name, and skips those already
  // being destroyed. "Feet" does not match.
  auto count = [&] {
    int n = 0;
    for (eng::GameObject* o : world.objects())
      if (o->name.starts_with("Footprint") && o->active_in_hierarchy() && !o->destroying()) ++n;
    return n;
  };
  // Nobody has walked in yet: the footprints run on the clock from the start, and entering the
  // hallway just sets the playerin flag checked at the end.
  seconds(9.9f);
  EXPECT_EQ(count(), 0);
  seconds(0.2f);  // 10.1
  EXPECT_EQ(count(), 1);
  seconds(6.0f);  // 16.1: at 10, 13, 16
  EXPECT_EQ(count(), 3);
  // Prints came at 10, 13, 16 and 19 s. The one from 10 s has lasted its ten seconds and is gone
  // at 20.1 s, which leaves three.
  seconds(4.0f);  // 20.1: the first gone, 19 added
  EXPECT_EQ(count(), 3);
  enter_trigger(world, *player, steps.game_object());
  EXPECT_TRUE(steps.playerin);
  leave_trigger(world, *player, steps.game_object());
  EXPECT_FALSE(steps.playerin);
}

// ---- Tap-to-fill chore ------------------------------------------------------

TEST_F(Story, ChoreHidesTheControlsForNineteenPressesAndFinishesOnTheTwentieth) {
  eng::GameObject* panel = make("ChorePanel");
  panel->add_component<eng::ui::RectTransform>();
  panel->add_component<eng::ui::Canvas>();
  eng::GameObject* button = make("Work", panel);
  button->add_component<eng::ui::RectTransform>();
  button->add_component<eng::ui::Image>();
  eng::GameObject* slider = make("ChoreSlider", panel);
  slider->add_component<eng::ui::RectTransform>();
  auto* chore = make_with<game::levelthingsworking>("Chore");
  chore->playtask = button->add_component<eng::ui::Button>();
  chore->slide = slider->add_component<eng::ui::Slider>();
  chore->workinganim = prop("Worker", true);
  frames(1);
  for (int press = 1; press <= 19; ++press) {
    SCOPED_TRACE(press);
    // Shown again before each of the nineteen presses, so that every press is seen to hide them by
    // itself.
    hud->onshowcontrol();
    chore->starttask();
    EXPECT_FALSE(controls_shown());
    EXPECT_TRUE(button->active_self());
    // Each press adds a twentieth: 0.05 after the first, 0.95 after the nineteenth, with the
    // button still shown.
    EXPECT_NEAR(chore->slide->value(), 0.05f * press, 1e-4f);
  }
  // The controls are still hidden from the nineteenth press and are not shown by the test this
  // time, so finding them on afterwards is the script's doing.
  chore->starttask();
  EXPECT_TRUE(controls_shown());
  // The value is a running sum, and rounding in twenty additions of 0.05 leaves it slightly above
  // 1. A change in how it is summed could move the finish to another press.
  EXPECT_GT(chore->currentValue, 1.0f);  // just over in single precision
  EXPECT_FALSE(button->active_self());
  EXPECT_FALSE(slider->active_self());
  EXPECT_FALSE(chore->workinganim->active_self());
}

// ---- Scan-and-decide stations -----------------------------------------------

enum class Press { Clear, Reject };

// One station with one decision and what must follow: the outcome counts, and whether the next
// station is opened.
struct ScanCase {
  const char* name;
  std::function<game::story_detail::ScanStation*()> build;
  Press press;
  int won, lost;
  bool next_opens;
};

TEST_F(Story, ScanStationsRevealTheirDecisionOnTheSeventhScanAndAnswerByTheirTable) {
  // ff and ff1: clear opens the next station, reject loses.
  // fw: clear loses, reject wins, no next station.
  auto ff = [this]() -> game::story_detail::ScanStation* { return make_with<game::ff>("ff"); };
  auto ff1 = [this]() -> game::story_detail::ScanStation* { return make_with<game::ff1>("ff1"); };
  auto fw = [this]() -> game::story_detail::ScanStation* { return make_with<game::fw>("fw"); };
  const ScanCase cases[] = {
      {"ff clear", ff, Press::Clear, 0, 0, true},   {"ff reject", ff, Press::Reject, 0, 1, false},
      {"ff1 clear", ff1, Press::Clear, 0, 0, true}, {"ff1 reject", ff1, Press::Reject, 0, 1, false},
      {"fw clear", fw, Press::Clear, 0, 1, false},  {"fw reject", fw, Press::Reject, 1, 0, false},
  };
  // Stations of earlier cases stay in the world, so each new one is set 10 further along, starting
  // at 20.
  float z = 10.0f;
  for (const ScanCase& c : cases) {
    SCOPED_TRACE(c.name);
    gm->won = gm->lost = 0;
    hud->onshowcontrol();
    game::story_detail::ScanStation* st = c.build();
    st->game_object().transform().set_position(Vec3(0, 0, z += 10.0f));
    test::make_trigger_volume(st->game_object());
    eng::GameObject* bar = make("ScanBar");
    bar->add_component<eng::ui::RectTransform>();
    st->Mask = bar->add_component<eng::ui::Image>();
    st->scancam = prop("ScanCam");
    // Off here and nav on, the opposite of what the station's start must leave behind; the checks
    // after the first frame rely on that.
    st->scansystem = prop("ScanPanel");
    st->scanobj = prop("Subject", true);
    st->btnscan = prop("Scan", true);
    st->btnclear = prop("Clear");
    st->btnreject = prop("Reject");
    st->nav = prop("Nav", true);
    st->gm = manager;
    // Given in all cases, so that a station which must not open another is checked against a real
    // object and not against an empty field.
    st->nxtscan = prop("NextStation");
    frames(1);
    EXPECT_NEAR(st->Mask->fill_amount(), 0.01f, 1e-6f);
    EXPECT_TRUE(st->scancam->active_self());
    EXPECT_FALSE(st->nav->active_self());

    enter_trigger(world, *player, st->game_object());
    EXPECT_TRUE(st->scansystem->active_self());
    EXPECT_FALSE(controls_shown());
    // Six scans must not be enough: the scan button is still there and neither decision is
    // offered. The seventh swaps them.
    for (int press = 1; press <= 6; ++press) {
      st->scan();
      frames(1);
    }
    EXPECT_TRUE(st->btnscan->active_self());
    EXPECT_FALSE(st->btnclear->active_self());
    st->scan();
    frames(1);
    EXPECT_FALSE(st->btnscan->active_self());
    EXPECT_TRUE(st->btnclear->active_self());
    EXPECT_TRUE(st->btnreject->active_self());

    if (c.press == Press::Clear) {
      st->clear();
      st->reject();  // the first decision stands
    } else {
      // The same two calls in the other order, so the late one is ignored whichever decision came
      // first. A second answer would show up in the outcome counts or in the next station.
      st->reject();
      st->clear();
    }
    frames(2);
    EXPECT_EQ(gm->won, c.won);
    EXPECT_EQ(gm->lost, c.lost);
    EXPECT_EQ(st->nxtscan->active_self(), c.next_opens);
    EXPECT_FALSE(st->scansystem->active_self());
    EXPECT_FALSE(st->scanobj->active_self());
    EXPECT_FALSE(st->scancam->active_self());
    EXPECT_TRUE(st->nav->active_self());
    // The controls come back when play goes on to the next station. Where the level was won or
    // lost, their state is left unchecked.
    if (c.won + c.lost == 0) {
      EXPECT_TRUE(controls_shown());
    }
    // The same player serves the next case, so the walk out ends this entry before another begins.
    leave_trigger(world, *player, st->game_object());
  }
}

// The nxtscan member itself sits on the shared ScanStation base and can be set on all three. The
// difference lies in registration: the lookup by name finds the field for the first two types and
// gives null for the last.
TEST_F(Story, OnlyTheFirstTwoStationsNameANextStation) {
  const auto* first = eng::Registry::global().find("ff");
  const auto* second = eng::Registry::global().find("ff1");
  const auto* last = eng::Registry::global().find("fw");
  // Stops the test before a missing registration would be dereferenced below.
  ASSERT_TRUE(first && second && last);
  EXPECT_NE(first->field("nxtscan"), nullptr);
  EXPECT_NE(second->field("nxtscan"), nullptr);
  EXPECT_EQ(last->field("nxtscan"), nullptr);
}

}  // namespace
