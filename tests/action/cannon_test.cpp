// The water cannon: the switch between driving and the cannon, its buttons,
// the shot that puts out both fires, and the drag that turns it.
#include "tests/action/chase_fixture.hpp"

#include "engine/input/source.hpp"
#include "game/action/cannon.hpp"

namespace {

using test::ChaseFixture;
using test::enter_trigger;
using test::leave_trigger;

TEST_F(ChaseFixture, TheCannonModeSwapsWithTheDrivingControlsBothWays) {
  auto* a = make_with<game::canonactivation>("CannonSwitch");
  a->canonactivate = thing("CannonMode", false);
  a->vc = thing("DrivingControls");
  a->activation();
  EXPECT_TRUE(a->canonactivate->active_self());
  EXPECT_FALSE(a->vc->active_self());
  a->deactivation();
  EXPECT_FALSE(a->canonactivate->active_self());
  EXPECT_TRUE(a->vc->active_self());
}

TEST_F(ChaseFixture, TheCannonsButtonsHideTheControlsShowThePanelAndTurnIt) {
  // The mode object stays inactive while the component's references are filled in. Activating it
  // and playing one frame then lets it start with all of them set.
  eng::GameObject* mode = thing("CannonMode", false);
  auto* c = mode->add_component<game::cannoncontrols>();
  c->gm = gm;
  c->vc = thing("DrivingControls");
  c->watercanvas = thing("FirePanel", false);
  c->canon = thing("Cannon");
  c->cannoncam = thing("CannonCamera", false);
  eng::Animator& turn = animator_on(*c->canon);
  mode->set_active(true);
  frames(1);
  // No button has been pressed yet, so hiding the on-foot and driving controls must come from the
  // activation alone.
  EXPECT_FALSE(controls_shown());
  EXPECT_FALSE(c->vc->active_self());
  c->canoncanvas();
  EXPECT_TRUE(c->watercanvas->active_self());
  EXPECT_TRUE(c->cannoncam->active_self());
  c->left();
  EXPECT_TRUE(trigger_set(turn, "left"));
  EXPECT_FALSE(trigger_set(turn, "right"));
  c->right();
  EXPECT_TRUE(trigger_set(turn, "right"));
}

TEST_F(ChaseFixture, TheShotPutsBothFiresOutAfterThreeSecondsStopsTheJetAfterFourAndWinsOnceAtSix) {
  auto* f = make_with<game::canonfire>("FireButton");
  f->water = thing("Jet", false);
  f->fire = thing("Fire");
  f->fire1 = thing("Fire1");
  f->gm = gm;
  frames(1);
  f->fired();
  const double at = now();
  EXPECT_TRUE(f->water->active_self());
  // -1 stands for "not seen yet". Each time is recorded on the first frame that shows the change,
  // and an event that never comes leaves -1, which fails the checks after the loop.
  double fires_out = -1, jet_off = -1, win = -1;
  bool pressed_again = false;
  while (now() - at < 7.0 && win < 0) {
    frames(1);
    const double t = now() - at;
    if (fires_out < 0 && !f->fire->active_self()) {
      EXPECT_FALSE(f->fire1->active_self());
      fires_out = t;
    }
    if (jet_off < 0 && !f->water->active_self()) jet_off = t;
    if (win < 0 && reports() > 0) win = t;
    // The second press comes just after 1 s, well before the fires go out. If it restarted the
    // sequence, the jet would stop near 5 s instead of 4.
    if (!pressed_again && t > 1.0) {
      f->fired();  // a second press during the watering
      pressed_again = true;
    }
  }
  EXPECT_NEAR(fires_out, 3.0, 0.05);
  EXPECT_NEAR(jet_off, 4.0, 0.05);
  EXPECT_NEAR(win, 6.0, 0.05);
  // A press after the win must neither turn the jet back on nor add a second report during the
  // following half second.
  f->fired();  // and one after it
  EXPECT_FALSE(f->water->active_self());
  seconds(0.5f);
  EXPECT_EQ(reports(), 1);
  EXPECT_TRUE(f->shot());
}

TEST_F(ChaseFixture, ASidewaysDragTurnsTheCannonBySpeedDegreesAPixel) {
  auto& finger = input->add_source<eng::LiveInputSource>();
  auto* m = make_with<game::cannonmovement>("CannonBase");
  m->speed = 0.5f;
  frames(1);
  // The touch needs a frame of its own in the begin phase, so that the next frame sees a move with
  // a distance to measure.
  finger.touch_begin(0, 400.0f, 300.0f);
  frames(1);
  EXPECT_NEAR(eng::math::euler_angles(m->transform().rotation()).y, 0.0f, 1e-3f) << "a touch that begins turns nothing";
  // The finger moves 40 pixels sideways, and 40 * 0.5 gives the expected 20 degrees. The 20 pixels
  // of vertical movement must add nothing.
  finger.touch_move(0, 440.0f, 320.0f);
  frames(1);
  EXPECT_EQ(m->touchcan.phase, eng::TouchPhase::Moved);
  EXPECT_NEAR(eng::math::euler_angles(m->transform().rotation()).y, 20.0f, 1e-2f);
  const eng::Vec3 still = m->transform().position();
  EXPECT_NEAR(glm::length(still), 0.0f, 1e-5f) << "it turns in place";
}

}  // namespace
