// The airport scanners: the officer taps the scan button until the scan bar
// is full, then (at the two passenger scanners) clears or rejects the person.
// The vehicle scanner has no decision: a full bar wins after a short wait.
#pragma once

#include "engine/core/world.hpp"
#include "engine/physics/physics.hpp"
#include "engine/reflect/reflect.hpp"
#include "engine/ui/ui.hpp"
#include "game/activities/outcome.hpp"
#include "game/activities/progress_bar.hpp"

namespace game {

class GameManager;
class HUD_PopupManager;

// What the three scanners share: the bar, the scanner's camera, panel and prop,
// the scan button and the level object hidden while the scanner is in use.
class ScannerDesk : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> scancam;
  eng::Ref<eng::ui::Image> Mask;  // the scan bar
  eng::Ref<eng::GameObject> scansystem;
  eng::Ref<eng::GameObject> scanobj;
  eng::Ref<eng::GameObject> btnscan;
  eng::Ref<eng::GameObject> gm;  // carries the game and HUD managers
  eng::Ref<eng::GameObject> nav;

  // The tap: the bar rises by 0.15 plus a hundredth of the frame's time.
  void scan();

  // Whether the bar is past 0.95.
  bool full() const;

 protected:
  void start_bar();  // bar at 0.01, scanner camera on
  HUD_PopupManager& hud() const;
  GameManager& game() const;
  // The once-only switch of the full bar: true in the first frame it is full
  // (with its log line).
  bool became_full();

 private:
  ProgressBar bar_{0.95f};
};

// The passenger scanners: a full bar offers the clear and reject buttons.
// One decision is made; after it the scanner stays closed.
class PassengerScanner : public ScannerDesk {
 public:
  eng::Ref<eng::GameObject> dummy;  // the officer's figure, animator trigger "scan"
  eng::Ref<eng::GameObject> btnreject;
  eng::Ref<eng::GameObject> btnclear;

  void update() override;
  void on_trigger_enter(eng::Collider& other) override;
  // Offers the clear button a second after it is started (nothing in the
  // game starts it; a scene may bind "scancomp").
  eng::Routine scancomp();
  void start_scancomp() { start_routine(scancomp()); }

  bool decided() const { return decision_.reported(); }

 protected:
  // The common start of a decision: false when one was made already.
  bool decide() { return decision_.first(true); }
  void trigger_scan();

 private:
  Outcome decision_;
};

// A person scanned: clearing lets the level go on, rejecting fails it.
class humanscan : public PassengerScanner {
 public:
  eng::Ref<eng::GameObject> aidummy;   // the person, hidden when cleared
  eng::Ref<eng::GameObject> action;    // not read
  eng::Ref<eng::GameObject> aidummy2;  // the person walking on after clearance

  void clear();
  void reject();

  void start() override;
  static void reflect(eng::Reflector<humanscan>& r);
};

// The same decision with the answers reversed: rejecting wins, clearing fails.
class scancontrols2 : public PassengerScanner {
 public:
  void clear();
  void reject();

  void start() override;
  static void reflect(eng::Reflector<scancontrols2>& r);
};

// A vehicle scanned: a full bar wins the level after 3 s.
class scancontrols : public ScannerDesk {
 public:
  eng::Ref<eng::GameObject> dumpl;   // a figure hidden when the scanner opens
  eng::Ref<eng::GameObject> dumcar;  // the vehicle model in the scanner
  eng::Ref<eng::GameObject> plcar;   // the player's vehicle, hidden meanwhile

  eng::Routine scancomp();
  void start_scancomp() { start_routine(scancomp()); }

  void start() override;
  void update() override;
  void on_trigger_enter(eng::Collider& other) override;
  static void reflect(eng::Reflector<scancontrols>& r);
};

}  // namespace game
