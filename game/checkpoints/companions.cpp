#include "game/checkpoints/companions.hpp"

#include "game/level/game_manager.hpp"
#include "game/level/hud_popup_manager.hpp"
#include "game/level/level_manager.hpp"
#include "game/tags.hpp"

namespace game {

// --- Arrows -------------------------------------------------------------------------

void ArrowPointer::update() {
  // One search a frame; the first checkpoint tagged "CP" in creation order
  // wins when a finished one is still around until the end of its frame.
  eng::GameObject* cp = world().find_with_tag(checkpoint_tag());
  if (!cp) return;
  eng::Transform& own = transform();
  const eng::Transform& to = cp->transform();
  if (cp->handle() == aimed_at_ && to.version() == aimed_version_ && own.version() == own_version_) return;
  own.look_at(to.position());
  aimed_at_ = cp->handle();
  aimed_version_ = to.version();
  own_version_ = own.version();
}

void directionarrow::update() { transform().look_at(target->position()); }
void directionarrow::activenav() { navarrow->set_active(true); }
void directionarrow::deactivenav() { navarrow->set_active(false); }

void directionarrow::reflect(eng::Reflector<directionarrow>& r) {
  r.field<&directionarrow::target>("target")
      .field<&directionarrow::navarrow>("navarrow")
      .op<&directionarrow::activenav>("activenav")
      .op<&directionarrow::deactivenav>("deactivenav");
}

void arrowscript::start() { Plane = get_component<eng::Renderer>(); }

void arrowscript::update() {
  // The renderer's own material copy is made on the first frame only.
  eng::Material* m = Plane->material();
  if (!m) return;
  const float offset = static_cast<float>(world().time().time) * scrollSpeed;
  m->mainTextureOffset = eng::Vec2(offset, 0.0f);
}

void arrowscript::reflect(eng::Reflector<arrowscript>& r) {
  r.field<&arrowscript::Plane>("Plane").field<&arrowscript::scrollSpeed>("scrollSpeed");
}

// --- Checkpoints switched on by hand -----------------------------------------------------

void checkpointsScript::start() { ActiveCP(); }

void checkpointsScript::ActiveCP() {
  // An index outside the list ends the step (logged).
  eng::entry(checkpoints, index)->set_active(true);
}

void checkpointsScript::reflect(eng::Reflector<checkpointsScript>& r) {
  r.field<&checkpointsScript::checkpoints>("checkpoints")
      .field<&checkpointsScript::index>("index")
      .op<&checkpointsScript::ActiveCP>("ActiveCP");
}

// --- Task hint -----------------------------------------------------------------------------

void objtask::taskon() {
  task->set_active(true);
  pretask->set_active(false);
  // Every press has its own timer; an earlier one still running hides the
  // hint on its own time.
  start_routine(hide_after());
}

eng::Routine objtask::hide_after() {
  co_await eng::wait_seconds(2.0f);
  task->set_active(false);
  pretask->set_active(true);
}

void objtask::reflect(eng::Reflector<objtask>& r) {
  r.field<&objtask::task>("task")
      .field<&objtask::pretask>("pretask")
      .field<&objtask::mission>("mission")
      .op<&objtask::taskon>("taskon");
}

// --- Assignment marker ------------------------------------------------------------------------

void asiignmentpointtrig::on_trigger_enter(eng::Collider&) {
  signment->set_active(true);
  eng::require<HUD_PopupManager>(gm).onhideControl();
  nav->set_active(false);
  task->set_active(false);
  time->set_active(false);
}

void asiignmentpointtrig::exit() {
  signment->set_active(false);
  nav->set_active(true);
  task->set_active(true);
  time->set_active(true);
  assigncube->set_active(false);
}

void asiignmentpointtrig::reflect(eng::Reflector<asiignmentpointtrig>& r) {
  r.field<&asiignmentpointtrig::signment>("signment")
      .field<&asiignmentpointtrig::nav>("nav")
      .field<&asiignmentpointtrig::gm>("gm")
      .field<&asiignmentpointtrig::act>("act")
      .field<&asiignmentpointtrig::time>("time")
      .field<&asiignmentpointtrig::assigncube>("assigncube")
      .field<&asiignmentpointtrig::task>("task")
      .op<&asiignmentpointtrig::exit>("exit");
}

// --- Goal and fail volumes ----------------------------------------------------------------------

void goalcompl::on_trigger_enter(eng::Collider& other) {
  const eng::GameObject& o = other.game_object();
  if (o.compare_tag(vehicle_tag())) {
    eng::require<GameManager>(gm).onSuccess();
    rb->drag = 20.0f;
  } else if (o.compare_tag(player_tag())) {
    eng::require<GameManager>(gm).onSuccess();
  }
}

void goalcompl::reflect(eng::Reflector<goalcompl>& r) {
  r.field<&goalcompl::gm>("gm").field<&goalcompl::rb>("rb");
}

void failtrig::on_trigger_enter(eng::Collider& other) {
  if (!other.game_object().compare_tag(player_tag())) return;
  eng::require<HUD_PopupManager>(gm).onhideControl();
  cap->set_active(true);
  start_routine(fail_later());
}

eng::Routine failtrig::fail_later() {
  co_await eng::wait_seconds(3.0f);
  eng::require<GameManager>(gm).onFail();
}

void failtrig::reflect(eng::Reflector<failtrig>& r) { r.field<&failtrig::gm>("gm").field<&failtrig::cap>("cap"); }

// --- ObjectiveComplete and SimpleCheckpoint --------------------------------------------------------

void ManualCheckpointBase::start() {
  // The level manager on the game manager's object; scenes keep it on the
  // object tagged "LevelManager", so that one is taken when the first has
  // none, and a designer-set value stays when neither is found.
  LevelManager* found = nullptr;
  if (eng::GameObject* g = world().find_with_tag(game_manager_tag())) found = g->get_component<LevelManager>();
  if (!found)
    if (eng::GameObject* l = world().find_with_tag(level_manager_tag())) found = l->get_component<LevelManager>();
  if (found) LM = found;
}

void ManualCheckpointBase::ActivateNext() {
  eng::Transform* parent = transform().parent();
  if (!parent || parent->child_count() <= 1) return;
  // As in the checkpoint chain.
  eng::GameObject* next = next_in_chain(game_object());
  if (!next) return;
  next->set_active(true);
  world().destroy(&game_object());
}

void ObjectiveComplete::reflect(eng::Reflector<ObjectiveComplete>& r) {
  r.field<&ObjectiveComplete::LM>("LM")
      .field<&ObjectiveComplete::ObjectiveName>("ObjectiveName")
      .field<&ObjectiveComplete::triggerType>("triggerType")
      .op<&ObjectiveComplete::ActivateNext>("ActivateNext");
}

void SimpleCheckpoint::reflect(eng::Reflector<SimpleCheckpoint>& r) {
  r.field<&SimpleCheckpoint::triggerType>("triggerType")
      .field<&SimpleCheckpoint::LM>("LM")
      .op<&SimpleCheckpoint::ActivateNext>("ActivateNext");
}

}  // namespace game
