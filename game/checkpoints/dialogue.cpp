#include "game/checkpoints/dialogue.hpp"

#include "engine/anim/animator.hpp"
#include "game/level/hud_popup_manager.hpp"
#include "game/tags.hpp"

namespace game {

namespace {

// Length of the UTF-8 sequence that starts with byte `c` (1 for a stray byte).
std::size_t utf8_length(unsigned char c) {
  if (c >= 0xF0 && c < 0xF8) return 4;
  if (c >= 0xE0) return c < 0xF0 ? 3 : 1;
  if (c >= 0xC0) return 2;
  return 1;
}
}  // namespace

void Dilouges::reflect(eng::RecordReflector<Dilouges>& r) {
  r.field<&Dilouges::dialoguestrng>("dialoguestrng")
      .field<&Dilouges::dialoguetime>("dialoguetime")
      .field<&Dilouges::Speaker>("Speaker");
}

eng::Routine type_out(eng::Ref<eng::ui::Text> label, const std::string& text, float pause) {
  // The text is read through the routine's own copy: the caller's string may
  // change while it types.
  const std::string copy = text;
  label->text.reserve(label->text.size() + copy.size());
  for (std::size_t i = 0; i < copy.size();) {
    const std::size_t n = std::min(utf8_length(static_cast<unsigned char>(copy[i])), copy.size() - i);
    label->text.append(copy, i, n);
    i += n;
    co_await eng::wait_seconds(pause);
  }
}

// --- newdialogue ---------------------------------------------------------------------

void newdialogue::start() {
  count = 1;
  checkcam->set_active(true);
}

void newdialogue::on_trigger_enter(eng::Collider& other) {
  if (!other.game_object().compare_tag(player_tag())) return;
  eng::require<HUD_PopupManager>(gm).onhideControl();
  checkcam->set_active(true);
  system->set_active(true);
  // Coming back types the current sentence again on a clear label (typing
  // it onto what is shown would never match the sentence, and the box
  // could not go on).
  textDisplay->text.clear();
  type_sentence();
}

void newdialogue::type_sentence() {
  if (index < 0 || static_cast<std::size_t>(index) >= sentences.size()) return;
  // One typing at a time: a new one replaces one still running.
  stop_routine(typing_);
  typing_ = start_routine(type_out(textDisplay, sentences[static_cast<std::size_t>(index)], typespeed));
}

void newdialogue::update() {
  if (count == static_cast<int>(sentences.size())) {
    exitButton->set_active(true);
    continuebutton->set_active(false);
  } else if (index >= 0 && static_cast<std::size_t>(index) < sentences.size() &&
             textDisplay->text == sentences[static_cast<std::size_t>(index)]) {
    continuebutton->set_active(true);
  }
}

void newdialogue::nextsentence() {
  continuebutton->set_active(false);
  if (index < static_cast<int>(sentences.size()) - 1) {
    index += 1;
    textDisplay->text.clear();
    type_sentence();
  }
  count += 1;
}

void newdialogue::exitdialogue() {
  system->set_active(false);
  dialobj->set_active(false);
  checkcam->set_active(false);
}

void newdialogue::reflect(eng::Reflector<newdialogue>& r) {
  r.field<&newdialogue::textDisplay>("textDisplay")
      .field<&newdialogue::sentences>("sentences")
      .field<&newdialogue::index>("index")
      .field<&newdialogue::typespeed>("typespeed")
      .field<&newdialogue::continuebutton>("continuebutton")
      .field<&newdialogue::exitButton>("exitButton")
      .field<&newdialogue::system>("system")
      .field<&newdialogue::gm>("gm")
      .field<&newdialogue::gm2>("gm2")
      .field<&newdialogue::dialobj>("dialobj")
      .field<&newdialogue::checkcam>("checkcam")
      .field<&newdialogue::count>("count")
      .op<&newdialogue::nextsentence>("nextsentence")
      .op<&newdialogue::exitdialogue>("exitdialogue")
      .op<&newdialogue::charstop>("charstop")
      .op<&newdialogue::charresume>("charresume");
}

// --- typewriter -----------------------------------------------------------------------

void typewriter::awake() { txt = get_component<eng::ui::Text>(); }

void typewriter::on_enable() {
  // A label switched off half-way keeps its full text: it is typed again
  // from the start rather than from the part already shown.
  if (typed_out_) story = txt->text;
  txt->text.clear();
  typed_out_ = false;
  start_routine(play());
}

eng::Routine typewriter::play() {
  co_await type_out(txt, story, 0.125f);
  typed_out_ = true;
}

void typewriter::reflect(eng::Reflector<typewriter>& r) {
  r.field<&typewriter::txt>("txt").field<&typewriter::story>("story");
}

// --- talktrigger ------------------------------------------------------------------------

namespace {
const eng::AnimParam kTalk("talk");
const eng::AnimParam kNotalk("notalk");
}  // namespace

void talktrigger::on_trigger_enter(eng::Collider& other) {
  if (!other.game_object().compare_tag(player_tag())) return;
  eng::require<eng::Animator>(dummy).set_trigger(kTalk);
}

void talktrigger::on_trigger_exit(eng::Collider&) {
  eng::require<eng::Animator>(dummy).set_trigger(kNotalk);
}

void talktrigger::reflect(eng::Reflector<talktrigger>& r) { r.field<&talktrigger::dummy>("dummy"); }

// --- scriptext ----------------------------------------------------------------------------

void scriptext::update() {
  if (pressed) player->transform().translate(eng::Vec3(-0.2f, 0.0f, 0.0f), eng::Space::Self);
}

void scriptext::reflect(eng::Reflector<scriptext>& r) {
  r.field<&scriptext::pressed>("pressed").field<&scriptext::player>("player");
}

}  // namespace game
