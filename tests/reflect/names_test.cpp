// "Did you mean": the closest known name to a misspelt one.
#include "engine/reflect/names.hpp"

#include <gtest/gtest.h>

namespace {

TEST(Names, DistanceCountsEditsAndSwapsIgnoringCase) {
  struct Case {
    const char* a;
    const char* b;
    std::size_t distance;
  };
  const Case cases[] = {
      {"", "", 0},           {"abc", "", 3},          {"FetchBag", "fetchbag", 0}, {"FetchBag", "FetchBg", 1},
      {"Fetch", "Fecth", 1}, {"speed", "sped", 1},    {"bump", "jump", 1},         {"Player", "layer", 1},
      {"ab", "ba", 1},       {"kitten", "sitting", 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(eng::name_distance(c.a, c.b), c.distance) << c.a << " / " << c.b;
    EXPECT_EQ(eng::name_distance(c.b, c.a), c.distance) << c.b << " / " << c.a;
  }
}

TEST(Names, ASuggestionIsMadeOnlyWhenOneNameIsClose) {
  const std::vector<std::string_view> known = {"MeetCoach", "FetchBag", "DeliverBag", "Park", "Bark"};
  struct Case {
    const char* wrong;
    const char* suggestion;
  };
  const Case cases[] = {
      {"FetchBg", "FetchBag"},     // one letter left out
      {"fetchbag", "FetchBag"},    // case only
      {"DelivreBag", "DeliverBag"},  // two letters swapped
      {"Meet", ""},                // too far from MeetCoach
      {"Lark", ""},                // as close to Park as to Bark
      {"Parc", "Park"},
      {"FetchBag", ""},            // known already
  };
  for (const Case& c : cases) EXPECT_EQ(eng::closest_name(c.wrong, known), c.suggestion) << c.wrong;
  EXPECT_EQ(eng::did_you_mean("FetchBg", known), "; did you mean \"FetchBag\"?");
  EXPECT_EQ(eng::did_you_mean("Anything", {}), "");
}

}  // namespace
