// The autoplay's players for activity screens: each kind of activity has its
// own (autoplay_gym.cpp, autoplay_camp.cpp, autoplay_dance.cpp), a table of
// the activity's buttons, found by the operation they are bound to, and how a
// person plays each: once when it shows, again and again at a person's pace,
// when it is drawn lit, or once more each time the score moves. The players
// look at what is drawn only (shown, interactable, on top, lit, the score's
// text) and answer with the button to tap.
#pragma once

#include "engine/core/world.hpp"
#include "engine/ui/ui.hpp"

#include <memory>
#include <vector>

namespace mission {

enum class TapWhen {
  Once,        // once each time it shows
  Repeat,      // at a person's pace for as long as it shows
  Lit,         // when drawn lit (full opacity), once a lighting
  ScoreMoved,  // first when it shows, then once each time the activity's score text changes
};

// One button of an activity: bound to `op` on the class `activity`.
struct ActivityButton {
  const char* activity;
  const char* op;
  TapWhen when;
};

class ActivityPlayer {
 public:
  // `score_field`: for ScoreMoved buttons, the activity's text field that shows the score.
  explicit ActivityPlayer(std::vector<ActivityButton> table, const char* score_field = nullptr);

  // Finds the buttons bound to the table's operations, once per scene load.
  void scene_loaded(eng::World& world);
  // False while none of its buttons is on screen. Otherwise the button to
  // tap now, or null to wait (the activity owns the screen); with the finger
  // still busy (`finger_free` false) it only looks.
  bool play(eng::World& world, const eng::ui::EventSystem* events, bool finger_free,
            const eng::ui::RectTransform*& tap);

 private:
  struct Found {
    eng::Ref<eng::ui::Button> button;
    eng::Ref<eng::ui::RectTransform> rect;
    eng::Ref<eng::ui::Image> image;
    eng::Ref<eng::ui::Text> score;
    TapWhen when = TapWhen::Once;
    bool tapped = false;       // since it last showed (Once), or this lighting (Lit)
    std::string score_seen;    // the score at its last tap (ScoreMoved)
  };
  bool tappable(const Found& f, const eng::ui::EventSystem* events) const;

  std::vector<ActivityButton> table_;
  const char* score_field_;
  std::vector<Found> found_;
  double last_tap_ = -1e9;
};

// The players of the kinds, in the order the autoplay asks them.
std::unique_ptr<ActivityPlayer> make_gym_player();
std::unique_ptr<ActivityPlayer> make_camp_player();
std::unique_ptr<ActivityPlayer> make_dance_player();
std::unique_ptr<ActivityPlayer> make_story_player();
std::unique_ptr<ActivityPlayer> make_smash_player();

}  // namespace mission
