#include "game/activities/progress_bar.hpp"

namespace game {

void ProgressBar::move(eng::ui::Image& bar, const eng::Behaviour& by, BarStep step, float sign) {
  if (by.world().time().time_scale == 0.0f) return;  // a pause holds the bar
  bar.set_fill_amount(bar.fill_amount() + sign * (step.amount + by.delta_time() / step.divisor));
}

}  // namespace game
