// The free-play stations' props move: the flag ceremony's flag runs up its pole
// and flies, the beach run's coins turn.
#include "tests/frontend/map_fixture.hpp"

#include "engine/anim/animator.hpp"
#include "engine/anim/curve_targets.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

class StationMoves : public test::MapFixture {
 protected:
  StationMoves()
      : test::MapFixture(std::filesystem::path(MISSION_SOURCE_DIR) / "scenes" / "select_map.scene.json") {}

  // Starts a station from the map, `page` pages on (from the first).
  void play_station(const std::string& station, int page = 0) {
    open_map();
    for (int i = 0; i < page; ++i) {
      tap("NextPage");
      frames(1);
    }
    tap(station);
    frames(3);
  }
  // The named object below `parent`.
  eng::GameObject* below(const std::string& parent, const std::string& name) {
    eng::GameObject* p = world.find(parent);
    if (!p) return nullptr;
    eng::Transform* t = p->transform().find(name);
    return t ? &t->game_object() : nullptr;
  }
};

TEST_F(StationMoves, TheFlagRunsUpItsPoleWhenTheCeremonyStartsAndThenFlies) {
  play_station("FlagCeremonyStation", 1);
  eng::GameObject* flag = below("FlagCeremony", "Flag");
  ASSERT_NE(flag, nullptr);
  const eng::Animator& a = *flag->get_component<eng::Animator>();
  EXPECT_TRUE(a.enabled()) << "the ceremony switches the flag's animator on";
  EXPECT_TRUE(eng::missing_curve_targets(a).empty());
  // The flag is only seen: read as the window poses it before it draws.
  const auto height = [&] {
    world.prepare_draw();
    return flag->transform().position().y;
  };
  const float low = height();
  seconds(4.0f);
  const float half = height();
  seconds(5.0f);
  const float top = height();
  EXPECT_LT(low + 1.5f, half);
  EXPECT_LT(half + 1.5f, top);
  EXPECT_NEAR(top, 5.2f, 0.05f) << "at the top of the pole";
  eng::Transform* cloth = flag->transform().find("FlagCloth");
  ASSERT_NE(cloth, nullptr);
  const eng::Quat before = cloth->local_rotation();
  seconds(0.4f);
  world.prepare_draw();
  EXPECT_LT(std::abs(glm::dot(before, cloth->local_rotation())), 0.999f) << "the cloth flies";
}

TEST_F(StationMoves, TheBeachRunsCoinsTurn) {
  play_station("BeachCoinsStation");
  eng::GameObject* face = world.find("Coin1Face");
  ASSERT_NE(face, nullptr);
  world.prepare_draw();  // the face is only seen: posed as the window poses it before it draws
  const eng::Quat before = face->transform().local_rotation();
  seconds(0.4f);
  world.prepare_draw();
  EXPECT_LT(std::abs(glm::dot(before, face->transform().local_rotation())), 0.95f);
}

}  // namespace
