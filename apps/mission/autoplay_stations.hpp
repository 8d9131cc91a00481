// The autoplay at the station activities: the scanners, the passport desk,
// the keypad, the ATM, the shop, the fuel pump, the oven, the bath and the pets. Like the
// rest of the autoplay it only looks at what is drawn (panels, buttons, their
// labels and the texts on screen) and answers with a tap or a held finger;
// docs/RUNNER.md, "Autoplay".
#pragma once

#include "engine/core/world.hpp"

#include <string>
#include <vector>

namespace eng::ui {
class Text;
}

namespace mission {

// What the finger should do at a station this frame.
struct StationMove {
  enum Kind { None, Wait, Tap, Hold };
  Kind kind = None;  // None: no station on screen; Wait: one is, with nothing to press now
  eng::Vec2 at{0.0f};
};

class StationPlayer {
 public:
  // Finds the stations of the scene, once per load.
  void scene_loaded(eng::World& world);
  // Looks at the screen after a frame, with the finger up or on a station.
  StationMove look();

 private:
  enum class Kind { Scanner, VehicleScanner, Desk, Keypad, Atm, Shop, Pump, Oven, Bath, Pets };
  struct Station {
    Kind kind;
    eng::Ref<eng::GameObject> panel;                  // what is on screen while the station is in use
    std::vector<eng::Ref<eng::GameObject>> objects;   // its buttons and signs, by kind (autoplay_stations.cpp)
    std::vector<eng::Ref<eng::ui::Text>> texts;       // the panel's texts
  };

  StationMove at_station(Station& s);
  StationMove scanner(Station& s);
  StationMove desk(Station& s);
  StationMove keypad(Station& s);
  StationMove pump(Station& s);
  StationMove shop(Station& s);
  StationMove bath(Station& s);
  void read_code();

  std::vector<Station> stations_;
  std::vector<eng::Ref<eng::ui::Text>> texts_;  // every text of the scene, for the door code
  eng::Ref<eng::ui::Text> money_;               // the money display
  bool wants_code_ = false;                     // a keypad is in the scene
  std::string code_;                            // the door code once read off the screen
  std::string shown_;                           // scratch for a text as shown
};

}  // namespace mission
