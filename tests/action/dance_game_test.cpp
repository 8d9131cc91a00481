// The dance game: its turns on the timer, right and wrong presses, missed
// turns, and the outcome reported once.
#include "game/action/dance_game.hpp"
#include "game/level/audio_manager.hpp"
#include "tests/activities/activity_fixture.hpp"

#include <fmt/format.h>

namespace {

using test::kFrame;

class DanceTest : public test::ActivityFixture {
 protected:
  game::Lvl7scr* dance() {
    auto* d = make_with<game::Lvl7scr>("DanceGame");
    d->gamemanager = manager();
    d->AM = obj("Sound")->get_component<game::AudioManager>();
    for (int i = 0; i < 4; ++i) d->buttons.push_back(button(fmt::format("Move{}", i)));
    d->livesnscore = {label("Lives"), label("Score")};
    d->playeranimator = figure("Dancer")->get_component<eng::Animator>();
    world.step();  // started: all four dim
    return d;
  }
  // The button drawn lit, or -1 when all four are dim.
  int lit(const game::Lvl7scr& d) const {
    int found = -1;
    for (int i = 0; i < 4; ++i) {
      const float a = d.buttons[static_cast<std::size_t>(i)]->game_object().get_component<eng::ui::Image>()->color.a;
      if (a == 1.0f) {
        EXPECT_EQ(found, -1) << "two buttons lit";
        found = i;
      } else {
        EXPECT_NEAR(a, 120.0f / 255.0f, 1e-6f);
      }
    }
    return found;
  }
  // Presses button `n` (0 to 3); a press while none is lit (-1) fails the test.
  void press(game::Lvl7scr& d, int n) {
    switch (n) {
      case 0: d.dance0(); break;
      case 1: d.dance1(); break;
      case 2: d.dance2(); break;
      case 3: d.dance3(); break;
      default: FAIL() << "button " << n << ": none is lit";
    }
  }
  // Waits for the next lit button and returns it.
  int next_turn(game::Lvl7scr& d) {
    play_until([&] { return lit(d) >= 0; });
    return lit(d);
  }
};

TEST_F(DanceTest, TheFirstButtonLightsAfterThreeSecondsAndTheNextOnesFourApart) {
  begin();
  auto* d = dance();
  EXPECT_EQ(lit(*d), -1);
  const double first = kFrame + play_until([&] { return lit(*d) >= 0; });
  EXPECT_NEAR(first, 3.0, 1.5 * kFrame);
  EXPECT_FALSE(active("HUD")) << "the ordinary HUD stays off";
  for (int turn = 0; turn < 3; ++turn) {
    press(*d, lit(*d));
    EXPECT_EQ(lit(*d), -1) << "an answer dims them all";
    const double next = play_until([&] { return lit(*d) >= 0; });
    EXPECT_NEAR(next, 4.0, 1.5 * kFrame) << turn;
  }
  EXPECT_EQ(d->score, 3);
  EXPECT_EQ(d->livesnscore[1]->text, "3");
  EXPECT_EQ(d->livesnscore[0]->text, "3");
}

TEST_F(DanceTest, PressingTheLitButtonTwiceScoresOnce) {
  begin();
  auto* d = dance();
  const int n = next_turn(*d);
  press(*d, n);
  press(*d, n);  // only dims them again
  world.step();
  EXPECT_EQ(d->score, 1);
  EXPECT_EQ(d->lives, 3);
  EXPECT_EQ(played("correct"), 1);
  EXPECT_EQ(played("wrong"), 0);
  EXPECT_EQ(lit(*d), -1);
}

TEST_F(DanceTest, AWrongPressThenTheRightOneCostsALifeAndScoresNothing) {
  begin();
  auto* d = dance();
  const int n = next_turn(*d);
  press(*d, (n + 1) % 4);
  press(*d, n);
  world.step();
  EXPECT_EQ(d->score, 0);
  EXPECT_EQ(d->lives, 2);
  EXPECT_EQ(played("correct"), 0);
  EXPECT_EQ(played("wrong"), 1);
  EXPECT_EQ(d->livesnscore[0]->text, "2");
}

TEST_F(DanceTest, TenRightAnswersWinEvenWithLivesLostOnTheWay) {
  begin();
  auto* d = dance();
  press(*d, (next_turn(*d) + 1) % 4);  // wrong
  next_turn(*d);                       // this one is missed:
  play_until([&] { return d->lives == 1; });  // it costs its life when the next lights
  int rights = 0;
  while (rights < 10) {
    const int n = next_turn(*d);
    press(*d, n);
    ++rights;
    EXPECT_EQ(d->score, rights);
  }
  EXPECT_EQ(d->lives, 1);
  play_until([&] { return won(); });
  EXPECT_EQ(reports(), 1);
  EXPECT_FALSE(lost());
}

TEST_F(DanceTest, ThreeMissedTurnsLoseOnceWithTheLivesTextAtZero) {
  begin();
  auto* d = dance();
  next_turn(*d);
  const double took = play_until([&] { return reports() > 0; }, 60.0f);
  EXPECT_NEAR(took, 12.0, 2 * kFrame);  // the misses count at the next three turns
  EXPECT_EQ(d->lives, 0);
  EXPECT_EQ(played("wrong"), 3);
  play_until([&] { return lost(); });
  EXPECT_EQ(d->livesnscore[0]->text, "0");
  seconds(10.0f);
  EXPECT_EQ(reports(), 1);
  EXPECT_TRUE(d->runonce);
}


}  // namespace
