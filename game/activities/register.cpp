#include "game/activities/register.hpp"

#include "engine/reflect/reflect.hpp"
#include "game/activities/errands.hpp"
#include "game/activities/keypad.hpp"
#include "game/activities/passport.hpp"
#include "game/activities/scanning.hpp"
#include "game/activities/labelling.hpp"
#include "game/activities/school.hpp"
#include "game/activities/gym_workout.hpp"
#include "game/activities/pt_drill.hpp"
#include "game/activities/stage.hpp"
#include "game/activities/tap_fill.hpp"
#include "game/activities/weight_hold.hpp"
#include "game/activities/yoga_jog.hpp"

namespace game {

void register_activity_classes() {
  eng::Registry& r = eng::Registry::global();
  // One line per activity class, as the other subsystems list theirs.

  // Stations: airport scanners, passport desk, code locks, errands.
  r.add<humanscan>();
  r.add<scancontrols2>();
  r.add<scancontrols>();
  r.add<passportapplication>();
  r.add<diallockactivator>();
  r.add<pushButtonValue>();
  r.add<digitaldisplay>();
  r.add<dialpadbuttonvalue>();
  r.add<LOCKcode>();
  r.add<atmdraw>();
  r.add<shopping>();
  r.add<TouchHold>();
  r.add<oven>();
  r.add<bath>();
  r.add<OnclickBoutton>();
  r.add<ButtonClick>();
  r.add<teacheranim>();
  r.add<assignmentend>();
  r.add<report>();
  r.add<kidswallcontrols>();
  r.add<mobc>();
  r.add<forbtnslidercheck>();
  r.add<quizcontrols>();
  r.add<DraggableImage>();
  r.add<SlotHandler>();
  r.add<ClassificationActivity>();
  r.add<LabeImage>();
  r.add<LabelImagewithVideo>();
  r.add<PlaceInOrder>();
  // Gym workouts, tap-to-fill bars, yoga and jogging, the weight hold, the drill.
  r.add<gymcontrols>();
  r.add<gymcontrols2>();
  r.add<gymcontrols3>();
  r.add<gymcontrols4>();
  r.add<tap>();
  r.add<tapcontrols>();
  r.add<gymcontrolsnew>();
  r.add<yogamoves>();
  r.add<joging>();
  r.add<btnjog>();
  r.add<gyn>();
  r.add<forcePT>();
  // A stage of a level that an activity reports to.
  r.add<StageGameManager>();
}

}  // namespace game
