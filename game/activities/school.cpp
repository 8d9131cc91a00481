/*
 * Runs a set of small scene behaviours and a drag-and-drop sorting game. The simple ones react to
 * a start or a trigger entry, switch objects or HUD parts, and leave the delayed half to a routine
 * that waits in game time. In the sorting game a dragged picture publishes itself in a static
 * reference, the slot under the pointer reads it on the drop, and the slot's message reaches the
 * controller by name. The controller counts right and wrong drops, presents the next picture and
 * settles the outcome. The drop has to be handled before the drag's end, because the end of the
 * drag judges success by the picture's parent.
 */
#include "game/activities/school.hpp"

#include "game/level/audio_manager.hpp"
#include "game/level/game_manager.hpp"
#include "game/level/hud_popup_manager.hpp"
#include "game/tags.hpp"

#include <algorithm>

namespace game {

namespace {

const eng::AnimParam kLesson("a");  // the teacher's animation

// The messages a slot sends its controller, resolved once.
const eng::Message& slotted_message() {
  // A function-local static is built at the first send, not at program start, so it does not
  // depend on the order in which other files' globals are initialised.
  static const eng::Message m("Slotted");
  return m;
}
const eng::Message& not_slotted_message() {
  static const eng::Message m("NotSlotted");
  return m;
}

}  // namespace

// --- teacheranim, assignmentend ------------------------------------------------------------

void teacheranim::start() {
  // Overwrites whatever the scene loaded into the field. It must come before the routine, which
  // uses the animator five seconds later.
  anim = get_component<eng::Animator>();
  start_routine(begin_lesson());
}

eng::Routine teacheranim::begin_lesson() {
  co_await eng::wait_seconds(5.0f);
  anim->set_trigger(kLesson);
}

void teacheranim::reflect(eng::Reflector<teacheranim>& r) { r.field<&teacheranim::anim>("anim"); }

void assignmentend::start() { start_routine(close_assignment()); }

eng::Routine assignmentend::close_assignment() {
  co_await eng::wait_seconds(4.0f);
  assign->set_active(false);
  eng::require<HUD_PopupManager>(gm).onshowcontrol();
}

void assignmentend::reflect(eng::Reflector<assignmentend>& r) {
  r.field<&assignmentend::assign>("assign").field<&assignmentend::gm>("gm");
}

// --- report ------------------------------------------------------------------------------------

void report::on_trigger_enter(eng::Collider&) {
  babyrep->set_active(true);
  eng::require<HUD_PopupManager>(gm).onhideControl();
  start_routine(show_report());
}

eng::Routine report::show_report() {
  co_await eng::wait_seconds(3.0f);
  babyrep->set_active(false);
  reptrig->set_active(false);
}

void report::reflect(eng::Reflector<report>& r) {
  r.field<&report::babyrep>("babyrep").field<&report::reptrig>("reptrig").field<&report::gm>("gm");
}

// --- kidswallcontrols ---------------------------------------------------------------------------

void kidswallcontrols::on_trigger_enter(eng::Collider& other) {
  if (!other.game_object().compare_tag(player_tag())) return;
  eng::require<HUD_PopupManager>(gm).onHideHUD();
  curdecor->set_active(true);
  designcam->set_active(true);
}

void kidswallcontrols::design1() { choose(*bt1, *bt3, *bt2); }
void kidswallcontrols::design2() { choose(*bt2, *bt1, *bt3); }
void kidswallcontrols::design3() { choose(*bt3, *bt1, *bt2); }

// Every pick starts its own closing routine. A second pick during the wait still changes the
// decoration, but the panel closes one second after the first pick, not after the last.
void kidswallcontrols::choose(eng::GameObject& shown, eng::GameObject& hidden1, eng::GameObject& hidden2) {
  shown.set_active(true);
  hidden1.set_active(false);
  hidden2.set_active(false);
  start_routine(close_panel());
}

// Undoes what entering the trigger did: the HUD returns, and the panel and camera go off. The
// chosen decoration is not touched, so the choice outlasts the panel.
eng::Routine kidswallcontrols::close_panel() {
  co_await eng::wait_seconds(1.0f);
  eng::require<HUD_PopupManager>(gm).onShowHUD();
  curdecor->set_active(false);
  system->set_active(false);
  designcam->set_active(false);
}

void kidswallcontrols::reflect(eng::Reflector<kidswallcontrols>& r) {
  r.field<&kidswallcontrols::bt1>("bt1")
      .field<&kidswallcontrols::bt2>("bt2")
      .field<&kidswallcontrols::bt3>("bt3")
      .field<&kidswallcontrols::curdecor>("curdecor")
      .field<&kidswallcontrols::gm>("gm")
      .field<&kidswallcontrols::system>("system")
      .field<&kidswallcontrols::designcam>("designcam")
      .op<&kidswallcontrols::design1>("design1")
      .op<&kidswallcontrols::design2>("design2")
      .op<&kidswallcontrols::design3>("design3");
}

// --- mobc, forbtnslidercheck, quizcontrols ---------------------------------------------------------

void mobc::start() { mobcontrols->set_active(false); }

// The keeper runs while the component is enabled on an active object; it
// waits in game time, so at time scale 0 nothing is shown again.
void mobc::on_enable() { keeper_ = start_routine(keep_shown()); }
// Stopping the routine through its handle keeps a later enable from leaving two loops running side
// by side.
void mobc::on_disable() { stop_routine(keeper_); }

// The wait comes first, so the hiding done at start lasts about a tenth of a second before the
// controls appear. It is also what hands control back on each pass; without it the endless loop
// would never yield.
eng::Routine mobc::keep_shown() {
  for (;;) {
    co_await eng::wait_seconds(0.1f);
    if (!mobcontrols->active_self()) mobcontrols->set_active(true);
  }
}

void mobc::reflect(eng::Reflector<mobc>& r) { r.field<&mobc::mobcontrols>("mobcontrols"); }

void forbtnslidercheck::start() { HUD_PopupManager::Instance->onhideControl(); }
void forbtnslidercheck::reflect(eng::Reflector<forbtnslidercheck>&) {}

void quizcontrols::reflect(eng::Reflector<quizcontrols>&) {}

// --- DraggableImage, SlotHandler -------------------------------------------------------------------

eng::Ref<eng::GameObject> DraggableImage::DraggedItem;
eng::Ref<eng::GameObject> SlotHandler::SlottedObject;

void DraggableImage::on_begin_drag(eng::ui::PointerEventData&) {
  DraggedItem = &game_object();
  OldPos = transform().position();
  OldParent = transform().parent();
  eng::require<eng::ui::CanvasGroup>(game_object()).blocksRaycasts = false;
}

// The picture takes the pointer's own coordinates and no grab offset is kept, so its origin moves
// to the pointer on the first drag event, wherever it was gripped.
void DraggableImage::on_drag(eng::ui::PointerEventData& e) {
  transform().set_position(eng::Vec3(e.position.x, e.position.y, 0.0f));
}

void DraggableImage::on_end_drag(eng::ui::PointerEventData&) {
  // Dropped outside every slot, the picture would stay the dragged one, and a
  // later drag of something else ending on a slot would place it from afar.
  if (DraggedItem.get() == &game_object()) DraggedItem = nullptr;
  // Restored before the parent is examined, so both a slotted and a returned picture block the
  // pointer again.
  eng::require<eng::ui::CanvasGroup>(game_object()).blocksRaycasts = true;
  // A slot that accepted the picture has already made itself the parent, so a changed parent means
  // success. An unchanged one means a miss or a refusal, and the picture goes back to where the
  // drag began.
  if (transform().parent() != OldParent.get()) {
    world().destroy(this);  // slotted: it stays where it is
    return;
  }
  transform().set_position(OldPos);
}

void DraggableImage::reflect(eng::Reflector<DraggableImage>& r) {
  r.field<&DraggableImage::OldPos>("OldPos").field<&DraggableImage::OldParent>("OldParent");
}

eng::GameObject* SlotHandler::Item() const {
  eng::Transform* first = transform().child(0);
  if (!first) return nullptr;
  eng::Log::info("has child");
  return &first->game_object();
}

void SlotHandler::on_drop(eng::ui::PointerEventData&) {
  // A drag that is no picture's (a slider's, say) is no decision.
  eng::GameObject* dragged = DraggableImage::DraggedItem.get();
  if (!dragged) return;
  SlottedObject = dragged;
  // The match is by object name, not identity, so a copy with the same name is accepted too. When
  // item is set, the drop is not ignored: it takes the other branch and counts as a wrong one.
  if (!item.get() && dragged->name == SlottedItem->name) {
    // Reparenting comes first because the zero position is measured from the new parent, which
    // centres the picture on the slot's origin. The new parent is also what the end of the drag
    // looks for.
    dragged->transform().set_parent(&transform());
    dragged->transform().set_local_position(eng::Vec3(0.0f));
    slotted_message().send(*ControllerObject);
  } else {
    not_slotted_message().send(*ControllerObject);
  }
  DraggableImage::DraggedItem = nullptr;
}

void SlotHandler::reflect(eng::Reflector<SlotHandler>& r) {
  r.field<&SlotHandler::ControllerObject>("ControllerObject")
      .field<&SlotHandler::SlottedItem>("SlottedItem")
      .field<&SlotHandler::item>("item");
}

// --- ClassificationActivity --------------------------------------------------------------------------

void ClassificationActivity::start() {
  RightDecisions = 0;
  WrongDecision = 0;
  currentIndex = 0;
  const int n = static_cast<int>(Draggables.size());
  // Zero marks a place not yet filled. Picture numbers begin at 1, so the search for duplicates
  // never mistakes an empty place for a used number.
  list.assign(Draggables.size(), 0);
  eng::Log::info("{}", n);
  // A random order of the pictures: draw again until a number not used yet comes up.
  eng::Random& random = world().random();
  // With three pictures, the draws 2, 2, 3, 1 give the order 2, 3, 1: the repeated 2 is thrown
  // away and drawn again.
  for (int i = 0; i < n; ++i) {
    do {
      Rand = random.range(1, n + 1);
    } while (std::find(list.begin(), list.end(), Rand) != list.end());
    list[static_cast<std::size_t>(i)] = Rand;
    eng::Log::info("{}", Rand);
  }
}

void ClassificationActivity::TaptooStart() {
  start_routine(present());
  TaptoStart->game_object().set_active(false);
}

// Turns a place in the order into a picture. With the order 2, 3, 1, place 0 holds number 2 and
// yields Draggables[1]. A place beyond the order, or one still zero, gives number 0 and throws
// instead of indexing with the wrapped-around value.
eng::GameObject& ClassificationActivity::picture_at(int order_index) const {
  const auto k = static_cast<std::size_t>(order_index);
  const int number = k < list.size() ? list[k] : 0;
  const auto picture = static_cast<std::size_t>(number - 1);
  if (number < 1 || picture >= Draggables.size()) throw eng::MissingReference(&Draggables, "GameObject");
  return *Draggables[picture];
}

// The new picture appears after half a second and the previous one goes half a second later, so
// both are shown for a moment. The index is read after each wait, not when the routine starts. The
// first picture has no predecessor to hide.
eng::Routine ClassificationActivity::present() {
  eng::Log::info("{}", currentIndex);
  co_await eng::wait_seconds(0.5f);
  picture_at(currentIndex).set_active(true);
  co_await eng::wait_seconds(0.5f);
  if (currentIndex > 0) picture_at(currentIndex - 1).set_active(false);
}

// The reference is taken by value so that the routine holds its own copy across the wait.
eng::Routine ClassificationActivity::feedback(eng::Ref<eng::GameObject> picture) {
  picture->set_active(true);
  co_await eng::wait_seconds(1.0f);
  picture->set_active(false);
}

void ClassificationActivity::Slotted() {
  AM->PlaySound(AudioManager::instance->correct);
  start_routine(feedback(RightImage));
  RightDecisions += 1;
  currentIndex += 1;
  // With eight pictures, the seventh right drop makes the index 7 and presents the last one; the
  // eighth makes it 8 and falls through to the ending.
  if (currentIndex < static_cast<int>(Draggables.size())) {
    start_routine(present());
    return;
  }
  // The last picture: the outcome is settled before the activity's object
  // goes (with exactly eight pictures its frame check would never see it).
  report_outcomes();
  eng::Log::info("{} is completed", game_object().name);
  game_object().set_active(false);
}

// The index stays as it is, so the same picture remains to be placed. The loss itself is reported
// by the next frame's check.
void ClassificationActivity::NotSlotted() {
  WrongDecision += 1;
  AM->PlaySound(AudioManager::instance->wrong);
  start_routine(feedback(wrongimage));
}

void ClassificationActivity::update() { report_outcomes(); }

// Each outcome is reported once, and a game that has reported one outcome
// reports no other.
void ClassificationActivity::report_outcomes() {
  if (won_.reported() || lost_.reported()) return;
  // The win is tested first, so if both limits are reached by the same check, the win counts.
  if (won_.first(RightDecisions >= kRightToWin)) {
    gm->onSuccess();
    // The flag is a reflected field: a scene that sets it beforehand still gets the win but not
    // its sound.
    if (!e) {
      AM->PlaySound(AudioManager::instance->Win);
      e = true;
    }
  } else if (lost_.first(WrongDecision >= kWrongToLose)) {
    gm->onFail();
    if (!d) {
      AM->PlaySound(AudioManager::instance->Lose);
      d = true;
    }
  }
}

void ClassificationActivity::reflect(eng::Reflector<ClassificationActivity>& r) {
  using C = ClassificationActivity;
  r.field<&C::AM>("AM")
      .field<&C::RightImage>("RightImage")
      .field<&C::wrongimage>("wrongimage")
      .field<&C::gm>("gm")
      .field<&C::Draggables>("Draggables")
      .field<&C::TaptoStart>("TaptoStart")
      .field<&C::NextObject>("NextObject")
      .field<&C::RightDecisions>("RightDecisions")
      .field<&C::WrongDecision>("WrongDecision")
      .field<&C::Rand>("Rand")
      .field<&C::currentIndex>("currentIndex")
      .field<&C::list>("list")
      .field<&C::d>("d")
      .field<&C::e>("e")
      .op<&C::TaptooStart>("TaptooStart")
      .op<&C::Slotted>("Slotted")
      .op<&C::NotSlotted>("NotSlotted");
}

}  // namespace game
