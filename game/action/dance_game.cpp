/*
 * Plays a timed button game in turns. A repeating call to chooserand() opens a turn by lighting a
 * button, and dance() closes it when the player presses one. `canpress` links the two: it is true
 * just while a turn waits for its answer. update() shows the numbers and reports the outcome once.
 */
#include "game/action/dance_game.hpp"

#include "game/level/audio_manager.hpp"
#include "game/level/game_manager.hpp"
#include "game/level/hud_popup_manager.hpp"

#include <fmt/format.h>

namespace game {

namespace {

constexpr float kLit = 1.0f;
constexpr float kDim = 120.0f / 255.0f;

void show_number(eng::ui::Text& text, int value) {
  char shown[16];
  // Sixteen characters hold any 32-bit int, whose longest form, -2147483648, takes 11.
  const auto end = fmt::format_to_n(shown, sizeof shown, "{}", value).out;
  text.text.assign(shown, end);
}

}  // namespace

void Lvl7scr::start() {
  invoke([](eng::Behaviour& self, const void*) { static_cast<Lvl7scr&>(self).chooserand(); }, this, 3.0f, 4.0f);
  // Overrides whatever value `lives` was loaded with; `score` keeps its own.
  lives = 3;
  dim_all();
  playeranimator->cross_fade_in_fixed_time("dan", 0.1f, 5);
  playeranimator->play("dan", 5);
}

void Lvl7scr::tint(int button, float alpha) {
  eng::require<eng::ui::Image>(eng::entry(buttons, button)).color = eng::Color{1.0f, 1.0f, 1.0f, alpha};
}

void Lvl7scr::dim_all() {
  for (int i = 0; i < 4; ++i) tint(i, kDim);
}

void Lvl7scr::chooserand() {
  // Still true means that the last turn went unanswered. It starts false by default, so the first
  // turn costs nothing.
  if (canpress) {
    lives -= 1;
    AM->PlaySound(AM->wrong);
  }
  dim_all();
  currentval = world().random().range(0, 4);
  tint(currentval, kLit);
  canpress = true;
}

void Lvl7scr::dance(int move) {
  if (canpress) {
    // Closed before judging, so a second press in the same turn neither scores nor costs a life.
    canpress = false;
    if (currentval == move) {
      score += 1;
      AM->PlaySound(AM->correct);
    } else {
      lives -= 1;
      AM->PlaySound(AM->wrong);
    }
  }
  dim_all();
}

void Lvl7scr::update() {
  show_number(*eng::entry(livesnscore, 0), lives);
  show_number(*eng::entry(livesnscore, 1), score);
  eng::require<HUD_PopupManager>(gamemanager).HUD->game_object().set_active(false);
  if (runonce) return;
  // Tested before the score, so a loss wins if both limits are met in the same update.
  if (lives < 1) {
    eng::require<GameManager>(gamemanager).onFail();
    runonce = true;
  } else if (score >= 10) {
    eng::require<GameManager>(gamemanager).onSuccess();
    runonce = true;
  }
}

void Lvl7scr::reflect(eng::Reflector<Lvl7scr>& r) {
  r.field<&Lvl7scr::gamemanager>("gamemanager")
      .field<&Lvl7scr::AM>("AM")
      .field<&Lvl7scr::buttons>("buttons")
      .field<&Lvl7scr::lives>("lives")
      .field<&Lvl7scr::score>("score")
      .field<&Lvl7scr::currentval>("currentval")
      .field<&Lvl7scr::canpress>("canpress")
      .field<&Lvl7scr::runonce>("runonce")
      .field<&Lvl7scr::livesnscore>("livesnscore")
      .field<&Lvl7scr::playeranimator>("playeranimator")
      .op<&Lvl7scr::dance0>("dance0")
      .op<&Lvl7scr::dance1>("dance1")
      .op<&Lvl7scr::dance2>("dance2")
      .op<&Lvl7scr::dance3>("dance3")
      .op<&Lvl7scr::chooserand>("chooserand");
}

}  // namespace game
