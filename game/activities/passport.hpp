// The passport desk: the officer approves the application on screen (the
// level is won a second later) or rejects it (the level is lost).
#pragma once

#include "engine/core/world.hpp"
#include "engine/physics/physics.hpp"
#include "engine/reflect/reflect.hpp"
#include "game/activities/outcome.hpp"

namespace game {

class passportapplication : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> passsystem;  // the application panel
  eng::Ref<eng::GameObject> curpass;     // the application under review
  eng::Ref<eng::GameObject> passcam;     // the desk camera
  eng::Ref<eng::GameObject> accept;      // approval picture
  eng::Ref<eng::GameObject> reject;      // rejection picture
  eng::Ref<eng::GameObject> gm;          // carries the game and HUD managers
  eng::Ref<eng::GameObject> button1;
  eng::Ref<eng::GameObject> button2;
  eng::Ref<eng::GameObject> passaccept;  // the approved passport
  eng::Ref<eng::GameObject> passreject;  // the rejected application

  void pass();    // approve
  void failed();  // reject
  eng::Routine parroved();
  eng::Routine unaprroved();

  bool decided() const { return decision_.reported(); }

  void start() override;
  void on_trigger_enter(eng::Collider& other) override;
  static void reflect(eng::Reflector<passportapplication>& r);

 private:
  // One decision per desk: the buttons go with the first, and a second
  // call (another binding, a tap in the same frame) changes nothing.
  Outcome decision_;
};

}  // namespace game
