// The level-selection screen part of levelmanager: first-run unlocking, the
// locked and unlocked icons, the back key and setupLevel.
#include "engine/input/input.hpp"
#include "engine/ui/graphic.hpp"
#include "game/frontend/detail.hpp"
#include "game/frontend/platform_bridge.hpp"
#include "game/frontend/progress.hpp"
#include "game/frontend/scene_names.hpp"

namespace game {

using frontend_detail::prefs;

eng::Ref<levelmanager> levelmanager::instance;


void levelmanager::start() {
  frontend_detail::set_time_scale(world(), 1.0f);
  frontend_platform::set_landscape_left(world());
  // The one place where progress is initialised: the first time this screen opens.
  if (!prefs().has_key(keys::openlevel)) {
    // The presence of openlevel is the marker for a first run, so both values are written
    // together. Without the second write, key would read as 0 on the next read, and levels are
    // numbered from 1.
    prefs().set_int(keys::openlevel, 1);
    prefs().set_int(keys::key, 1);
  }
  level = prefs().get_int(keys::key);
  eng::Log::info("{}", level);

  eng::Transform& icons = container->transform();
  const std::size_t n = icons.child_count();
  for (std::size_t i = 0; i < n; ++i) {
    // A negative stored value is raised to 0 before the cast; cast directly, -1 would become a
    // huge unsigned number and every icon would count as unlocked. With openlevel at 3, children
    // 0, 1 and 2 (levels 1 to 3) are unlocked and child 3 is the first locked one.
    const auto unlocked = static_cast<std::size_t>(std::max(0, prefs().get_int(keys::openlevel)));
    eng::GameObject& icon = icons.child(i)->game_object();
    if (i < unlocked) {
      // Icons without a picture of their own keep their scene look.
      if (i < levelIcons.size()) eng::require<eng::ui::Image>(icon).sprite = levelIcons[i];
    } else {
      eng::require<eng::ui::Image>(icon).sprite = eng::entry(lockImage, static_cast<long long>(i));
      // A locked icon also loses its first child; an icon without children is left as it is.
      if (eng::Transform* first = icon.transform().child(0)) first->game_object().set_active(false);
    }
  }
}

void levelmanager::update() {
  auto* input = world().service<eng::Input>();
  if (input && input->key(eng::Key::Escape)) frontend_detail::load_scene(world(), scenes::Menu);
}

void levelmanager::setupLevel(int selectedLevel) {
  // A locked level returns before anything is written, so the earlier selection stays. With
  // openlevel at 3, level 3 passes and level 4 stops here.
  if (prefs().get_int(keys::openlevel) < selectedLevel) return;
  prefs().set_int(keys::key, selectedLevel);
  start_routine(go_to_loading());
}

eng::Routine levelmanager::go_to_loading() {
  // The selection is already stored by setupLevel, so nothing has to be carried across this wait.
  co_await eng::wait_seconds(0.5f);
  frontend_detail::load_scene(world(), scenes::Loading);
}

void levelmanager::reflect(eng::Reflector<levelmanager>& r) {
  r.field<&levelmanager::level>("level")
      .field<&levelmanager::levelIcons>("levelIcons")
      .field<&levelmanager::container>("container")
      .field<&levelmanager::lockImage>("lockImage")
      .op<static_cast<void (levelmanager::*)(int)>(&levelmanager::setLevel)>("setLevel")
      .op<&levelmanager::setupLevel>("setupLevel");
}

}  // namespace game
