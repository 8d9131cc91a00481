// The levels' small story moments: pranks and surprises behind a button, short
// cutaways when something walks in, triggers that win or lose the level on the
// spot, props switched by touch, a tap-to-fill chore and the scan-and-decide
// stations.
//
// A sequence runs once: entering its volume again, pressing its button again
// or a second decision while (or after) it ran starts nothing new, so an
// outcome is never reported twice and a prank never replays over itself.
// Prompts and prop switches react every time.
#pragma once

#include "engine/anim/animator.hpp"
#include "engine/audio/audio.hpp"
#include "engine/physics/physics.hpp"
#include "engine/reflect/reflect.hpp"
#include "engine/render/assets.hpp"
#include "engine/scene/assets.hpp"
#include "engine/scene/pool.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/widgets.hpp"
#include "game/activities/outcome.hpp"

#include <vector>

namespace game {

class LevelManager;

// ---- Button sequences -------------------------------------------------------

namespace story_detail {
// A prank with its own camera: walking in hides the controls and shows its
// canvas and camera; the button (`vlast`) plays it once.
class Prank : public eng::Behaviour {
 public:
  eng::Ref<eng::Animator> playerai;
  eng::Ref<eng::GameObject> gm;  // carries the game manager and the HUD
  eng::Ref<eng::GameObject> birthcanvas;
  eng::Ref<eng::GameObject> bircam;
  eng::Ref<eng::GameObject> btn;
  void on_trigger_enter(eng::Collider& other) override;
  void vlast();
  static void reflect(eng::Reflector<Prank>& r);

 protected:
  Prank() = default;
  virtual void press() = 0;  // what the press does at once
  virtual eng::Routine play() = 0;  // the rest, ending in the win

 private:
  Outcome pressed_;
};
}  // namespace story_detail

// The birthday prank: the cake blows up in the victim's face ("blast"), the
// fire flares for a second, the faces turn sooty, and the level is won 2 s later.
class birthdayblast : public story_detail::Prank {
 public:
  using reflect_base = story_detail::Prank;
  eng::Ref<eng::GameObject> fire;
  eng::Ref<eng::GameObject> blast;
  eng::Ref<eng::Material> ChanegMaterial;
  std::vector<eng::Ref<eng::GameObject>> PlayerMaterial;
  static void reflect(eng::Reflector<birthdayblast>& r);
  static constexpr float kBlastAfter = 1.0f;
  static constexpr float kWinAfter = 2.0f;

 private:
  void press() override;
  eng::Routine play() override;
};

// The spider scare ("scare"): the second camera and the sound, won 3 s later.
class spider : public story_detail::Prank {
 public:
  using reflect_base = story_detail::Prank;
  eng::Ref<eng::GameObject> bircam2;
  eng::Ref<eng::AudioSource> audioclip;
  static void reflect(eng::Reflector<spider>& r);
  static constexpr float kWinAfter = 3.0f;

 private:
  void press() override;
  eng::Routine play() override;
};

// A gift: walking in shows its panel (`system`) and hides the controls; the
// button opens it ("open" on both figures, `dummy3` shown). The controls stay
// hidden: what comes next gives them back.
class giftopeninmg : public eng::Behaviour {
 public:
  eng::Ref<eng::Animator> dummy, dummy2;
  eng::Ref<eng::GameObject> dummy3, system, trigobj;
  eng::Ref<eng::GameObject> gm;  // carries the HUD
  void on_trigger_enter(eng::Collider& other) override;
  void giftopen();
  static void reflect(eng::Reflector<giftopeninmg>& r);

 private:
  Outcome opened_;
};

// A jail door: walking in shows its button; the press frees the prisoner.
class jailbrak : public eng::Behaviour {
 public:
  eng::Ref<eng::Animator> jdor;  // "free"
  eng::Ref<eng::GameObject> jbtn, jdorobj;
  eng::Ref<eng::Animator> player;  // "openjail"
  void on_trigger_enter(eng::Collider& other) override;
  void jai();
  static void reflect(eng::Reflector<jailbrak>& r);

 private:
  Outcome opened_;
};

// A burning object: its canvas shows while something stands in the volume;
// the button turns the water on, the fire is out 3 s later and the burnt
// object gone 7 s after that.
class steal : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> firecanvas, fireobj, fire, water;
  void on_trigger_enter(eng::Collider& other) override;
  void on_trigger_exit(eng::Collider& other) override;
  void fireoff();
  static void reflect(eng::Reflector<steal>& r);
  static constexpr float kFireOutAfter = 3.0f;
  static constexpr float kGoneAfter = 7.0f;

 private:
  eng::Routine put_out();
  Outcome started_;
};

// ---- Timed cutaways ---------------------------------------------------------

// The wife walks in: the figure is scared and a 2 s cutaway hides the controls.
class help : public eng::Behaviour {
 public:
  eng::Ref<eng::Animator> dummy;
  eng::Ref<eng::GameObject> cutcam, vcontrols, mbcontrols, others;
  void on_trigger_enter(eng::Collider& other) override;
  static void reflect(eng::Reflector<help>& r);
  static constexpr float kCutaway = 2.0f;

 private:
  eng::Routine cutaway();
  Outcome started_;
};

// A selfie: the click, the caption ("texton" / "textoff") and its canvas for
// 4 s without controls; the volume goes with it.
class selfie : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> gm;  // carries the HUD
  eng::Ref<eng::GameObject> selfietrig, selfiecanvas;
  eng::Ref<eng::Animator> player;
  eng::Ref<eng::AudioSource> camclick;
  void on_trigger_enter(eng::Collider& other) override;
  static void reflect(eng::Reflector<selfie>& r);
  static constexpr float kShown = 4.0f;

 private:
  eng::Routine take();
  Outcome started_;
};

// Home: two greetings, 1.2 s and 3.2 s after the player walks in.
class homecoming : public eng::Behaviour {
 public:
  eng::Ref<eng::AudioSource> clip1, clip2;
  void on_trigger_enter(eng::Collider& other) override;
  static void reflect(eng::Reflector<homecoming>& r);

 private:
  eng::Routine greet();
  Outcome started_;
};

// The lesson's end: 12 s after it starts the teacher stands still, the quiz
// opens and `cam`'s intro camera moves.
class Lvl3scr : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> quizgame, teacher, cam;
  void start() override;
  static void reflect(eng::Reflector<Lvl3scr>& r);
  static constexpr float kLesson = 12.0f;

 private:
  eng::Routine lesson();
};

// A trap that springs 4 s after it starts, with its sound.
class trap : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> mtrap;
  eng::Ref<eng::AudioSource> audioclip;
  void start() override;
  static void reflect(eng::Reflector<trap>& r);
  static constexpr float kSpringsAfter = 4.0f;

 private:
  eng::Routine spring();
};

// The flag ceremony: the flag's animator runs from the start, the level is
// won 12 s later.
class Lvl4scr : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> gamemanager;  // carries the game manager
  eng::Ref<eng::GameObject> flaganimator;
  void start() override;
  static void reflect(eng::Reflector<Lvl4scr>& r);
  static constexpr float kCeremony = 12.0f;

 private:
  eng::Routine ceremony();
};

// A passage: the player walking in is faded over to `TargetLocation`, the
// two environments swap, and the next passage (the parent's second child)
// takes over from this one.
class Transponder : public eng::Behaviour {
 public:
  eng::Ref<eng::Transform> TargetLocation;
  eng::Ref<LevelManager> LM;  // found when it starts; its HUD's fader fades
  eng::Ref<eng::GameObject> OldEnv, NewEnv;
  void start() override;
  void on_trigger_enter(eng::Collider& other) override;
  static void reflect(eng::Reflector<Transponder>& r);

 private:
  eng::Routine pass(eng::Ref<eng::Transform> who);
  Outcome started_;
};

// A sound that plays once, `timer` seconds after the behaviour starts.
class HorroaudioTimer : public eng::Behaviour {
 public:
  eng::Ref<eng::AudioSource> AudioFile;
  float timer = 4.5f;
  float StartTime = 0.0f;
  bool enterd = false;
  void start() override;
  void update() override;
  static void reflect(eng::Reflector<HorroaudioTimer>& r);
};

// ---- Instant outcomes -------------------------------------------------------

namespace story_detail {
// Lost as something walks in: the player only, or anything.
class LostOnEntry : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> gm;  // carries the game manager
  void on_trigger_enter(eng::Collider& other) override;
  static void reflect(eng::Reflector<LostOnEntry>& r);

 protected:
  explicit LostOnEntry(bool player_only) : player_only_(player_only) {}

 private:
  bool player_only_;
  Outcome lost_;
};
}  // namespace story_detail

// Caught: the player walking in loses the level.
class alertcap : public story_detail::LostOnEntry {
 public:
  using reflect_base = story_detail::LostOnEntry;
  alertcap() : LostOnEntry(true) {}
  static void reflect(eng::Reflector<alertcap>&) {}
};

// Burnt: anything walking in loses the level.
class lvfaburn : public story_detail::LostOnEntry {
 public:
  using reflect_base = story_detail::LostOnEntry;
  lvfaburn() : LostOnEntry(false) {}
  static void reflect(eng::Reflector<lvfaburn>&) {}
};

// The finish line of a race: the rival ("Rival") reaching it first fails the
// level through the level manager.
class RaceDestination : public eng::Behaviour {
 public:
  eng::Ref<LevelManager> LM;  // found when it starts
  void start() override;
  void on_trigger_enter(eng::Collider& other) override;
  static void reflect(eng::Reflector<RaceDestination>& r);

 private:
  Outcome lost_;
};

// The thief detector: the player walking through sets off `alert` and loses.
class thiefdetector : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> gm;  // carries the game manager and the HUD
  eng::Ref<eng::AudioSource> alert;
  void on_trigger_enter(eng::Collider& other) override;
  static void reflect(eng::Reflector<thiefdetector>& r);

 private:
  Outcome caught_;
};

// A gate that wins the level for a player walking in when `go` is set and
// loses it otherwise.
class Lvl6scr : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> gamemanager;  // carries the game manager
  bool go = false;
  void on_trigger_enter(eng::Collider& other) override;
  static void reflect(eng::Reflector<Lvl6scr>& r);

 private:
  Outcome decided_;
};

// A crate ("crate") falling into the truck's bed: the fail popup straight
// away (the HUD hidden) and the truck held by a drag of 10.
class truckload : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> car;  // with its rigid body
  void on_trigger_enter(eng::Collider& other) override;
  static void reflect(eng::Reflector<truckload>& r);
  static constexpr float kHeldDrag = 10.0f;

 private:
  Outcome lost_;
};

// A banana ("banana") reaching `ped` makes them slip ("bana"): the clock
// stops and the level is won.
class ballcol : public eng::Behaviour {
 public:
  eng::Ref<eng::Animator> ped;
  void on_trigger_enter(eng::Collider& other) override;
  static void reflect(eng::Reflector<ballcol>& r);

 private:
  Outcome won_;
};

// The same slip with the laughter shown; `moral` is kept, not read.
class ballroll : public eng::Behaviour {
 public:
  eng::Ref<eng::Animator> ped;
  eng::Ref<eng::GameObject> moral;  // not read
  eng::Ref<eng::GameObject> laugh;
  void on_trigger_enter(eng::Collider& other) override;
  static void reflect(eng::Reflector<ballroll>& r);

 private:
  Outcome won_;
};

// The player slipping on a banana: the event camera, the win and its sound,
// once however many bananas come (`a`).
class bannafall : public eng::Behaviour {
 public:
  eng::Ref<eng::Animator> myPlayer;
  eng::Ref<eng::GameObject> sucesssound;
  bool a = false;
  eng::Ref<eng::GameObject> evcam;
  void on_trigger_enter(eng::Collider& other) override;
  static void reflect(eng::Reflector<bannafall>& r);
};

// ---- Prop switches ----------------------------------------------------------

// The player walking in shows the key.
class keypick : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> pickkey1;
  void on_trigger_enter(eng::Collider& other) override;
  static void reflect(eng::Reflector<keypick>& r);
};

// Anything walking in hides `obj`.
class DeActivator : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> obj;
  void on_trigger_enter(eng::Collider& other) override;
  static void reflect(eng::Reflector<DeActivator>& r);
};

// Buttons or animation events that take a figure away and bring it back.
class aioff : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> aichar;
  void aioofcah();
  void aionfcah();
  static void reflect(eng::Reflector<aioff>& r);
};

// Sends away what reaches it: the boy ("b"), the girl ("g"), or itself (a
// box, "boxx").
class setoff : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> boy, girl;
  void on_trigger_enter(eng::Collider& other) override;
  static void reflect(eng::Reflector<setoff>& r);
};

// The boy ("b") walking in is replaced by his slipping double.
class slip : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> sliperplayer, walkingplayer;
  void on_trigger_enter(eng::Collider& other) override;
  static void reflect(eng::Reflector<slip>& r);
};

// A walking child ("ped") reaching it stops and stands ("HumanoidIdle").
class stop_kids : public eng::Behaviour {
 public:
  void on_trigger_enter(eng::Collider& other) override;
  static void reflect(eng::Reflector<stop_kids>&) {}
};

// The player pushes the ball while standing in the volume ("pushball").
class ballmove : public eng::Behaviour {
 public:
  eng::Ref<eng::Animator> myplayer;
  void on_trigger_enter(eng::Collider& other) override;
  void on_trigger_exit(eng::Collider& other) override;
  static void reflect(eng::Reflector<ballmove>& r);
};

// The player walking in puts `ChanegMaterial` on every renderer of
// `PlayerMaterial` (a cap, a costume).
class Kap : public eng::Behaviour {
 public:
  eng::Ref<eng::Material> ChanegMaterial;
  std::vector<eng::Ref<eng::GameObject>> PlayerMaterial;
  void on_trigger_enter(eng::Collider& other) override;
  static void reflect(eng::Reflector<Kap>& r);
};

// The player walking in sets off the fire alarm.
class firealarm : public eng::Behaviour {
 public:
  eng::Ref<eng::AudioSource> alrmfire;
  void on_trigger_enter(eng::Collider& other) override;
  static void reflect(eng::Reflector<firealarm>& r);
};

// The player walking in hears a scream.
class scream : public eng::Behaviour {
 public:
  eng::Ref<eng::AudioSource> audio;
  void on_trigger_enter(eng::Collider& other) override;
  static void reflect(eng::Reflector<scream>& r);
};

// A siren for buttons or events: `enter` plays it, `exit` pauses it.
class policealarm : public eng::Behaviour {
 public:
  eng::Ref<eng::AudioSource> alarm;
  void enter();
  void exit();
  static void reflect(eng::Reflector<policealarm>& r);
};

// Footprints appearing by themselves: from 10 s after the start one every
// 3 s where `feetposition` stands, each gone 10 s later. The prints are made
// at the start (as many as can be out at once) and used again.
class footstepsinitiate : public eng::Behaviour {
 public:
  eng::Ref<eng::Template> footprint;
  eng::Ref<eng::Transform> feetposition, feetrot;
  bool playerin = false;  // the player stands in the volume (not read)
  void start() override;
  void on_trigger_enter(eng::Collider& other) override;
  void on_trigger_exit(eng::Collider& other) override;
  static void reflect(eng::Reflector<footstepsinitiate>& r);
  static constexpr float kFirstAfter = 10.0f;
  static constexpr float kEvery = 3.0f;
  static constexpr float kLasts = 10.0f;

 private:
  eng::Routine walk();
  eng::TemplatePool prints_;
};

// ---- Tap-to-fill chore ------------------------------------------------------

// Each press of `starttask` adds 0.05 to the slider with the controls hidden;
// the twentieth fills it, gives the controls back and puts the chore away.
class levelthingsworking : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> workinganim;
  eng::Ref<eng::ui::Button> playtask;
  eng::Ref<eng::ui::Slider> slide;
  float currentValue = 0.0f;
  bool a = true;
  void starttask();
  static void reflect(eng::Reflector<levelthingsworking>& r);
  static constexpr float kStep = 0.05f;
};

// ---- Scan-and-decide stations -----------------------------------------------

namespace story_detail {

// What a decision button leads to.
enum class Verdict { NextStation, Won, Lost };

// One station's answers: the right one opens the next station or wins.
struct ScanAnswers {
  Verdict clear;
  Verdict reject;
  bool has_next;  // the station names a next station (`nxtscan`)
};

// Walking in opens the scan panel; seven presses of `scan` take the bar past
// 0.95 and swap the scan button for the two decision buttons; the first
// decision closes the station, gives the controls back and goes by the answers.
class ScanStation : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> dummy;  // not read
  eng::Ref<eng::GameObject> scancam;
  eng::Ref<eng::ui::Image> Mask;  // the scan bar
  eng::Ref<eng::GameObject> scansystem, scanobj;
  eng::Ref<eng::GameObject> btnscan, btnreject, btnclear;
  eng::Ref<eng::GameObject> gm;  // carries the game manager and the HUD
  eng::Ref<eng::GameObject> nav;
  eng::Ref<eng::GameObject> nxtscan;  // only where the answers name a next station

  void start() override;
  void update() override;
  void on_trigger_enter(eng::Collider& other) override;
  void scan();
  void clear();
  void reject();
  static void reflect(eng::Reflector<ScanStation>& r);

  static constexpr float kStartFill = 0.01f;
  static constexpr float kScanStep = 0.15f;
  static constexpr float kRevealAbove = 0.95f;

 protected:
  explicit ScanStation(ScanAnswers answers) : answers_(answers) {}

 private:
  void decide(Verdict v);
  ScanAnswers answers_;
  bool revealed_ = false;
  Outcome decided_;
};

}  // namespace story_detail

// The first scan station: clear is right and opens the next one.
class ff : public story_detail::ScanStation {
 public:
  using reflect_base = story_detail::ScanStation;
  static constexpr story_detail::ScanAnswers kAnswers{story_detail::Verdict::NextStation,
                                                      story_detail::Verdict::Lost, true};
  ff() : ScanStation(kAnswers) {}
  static void reflect(eng::Reflector<ff>& r);
};

// A second station like the first.
class ff1 : public story_detail::ScanStation {
 public:
  using reflect_base = story_detail::ScanStation;
  static constexpr story_detail::ScanAnswers kAnswers{story_detail::Verdict::NextStation,
                                                      story_detail::Verdict::Lost, true};
  ff1() : ScanStation(kAnswers) {}
  static void reflect(eng::Reflector<ff1>& r);
};

// The last station, where the subject must be turned away: reject wins,
// clear loses; no station follows.
class fw : public story_detail::ScanStation {
 public:
  using reflect_base = story_detail::ScanStation;
  static constexpr story_detail::ScanAnswers kAnswers{story_detail::Verdict::Lost, story_detail::Verdict::Won,
                                                      false};
  fw() : ScanStation(kAnswers) {}
  static void reflect(eng::Reflector<fw>&) {}
};

}  // namespace game
