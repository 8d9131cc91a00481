/*
 * Checks the key name table both ways: key_name turns an id into text and key_from_name turns text
 * back into an id, or into nothing when the name is unknown. Unique names are what make the way
 * back certain.
 */
#include "engine/input/keys.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using eng::Key;

TEST(KeyNames, EveryKeyNameResolvesBackToItsKeyAndNamesAreUnique) {
  std::set<std::string> seen;
  // Starts at 1 because "none" is refused as a name, so the None id could not make the round trip.
  for (std::size_t i = 1; i < eng::kKeyCount; ++i) {
    Key k = static_cast<Key>(i);
    std::string name(eng::key_name(k));
    EXPECT_TRUE(seen.insert(name).second) << "duplicate key name '" << name << "'";
    auto back = eng::key_from_name(name);
    ASSERT_TRUE(back.has_value()) << name;
    EXPECT_EQ(*back, k) << name;
  }
}

TEST(KeyNames, ResolvesTheNamesTheGameUses) {
  struct Case {
    const char* name;
    Key key;
  };
  // Look-alikes are told apart here: "1" is the digit row and "[1]" the keypad, "return" the main
  // key and "enter" the keypad one.
  const Case cases[] = {
      {"space", Key::Space},       {"escape", Key::Escape},     {"left shift", Key::LeftShift},
      {"a", Key::A},               {"up", Key::Up},             {"f5", Key::F5},
      {"f1", Key::F1},             {"return", Key::Return},     {"enter", Key::KeypadEnter},
      {"0", Key::Alpha0},          {"1", Key::Alpha1},          {"[1]", Key::Keypad1},
      {"page down", Key::PageDown}, {"\\", Key::Backslash},     {"[", Key::LeftBracket},
      // Letter case and runs of blanks do not matter.
      {"Space", Key::Space},       {"LEFT SHIFT", Key::LeftShift}, {"  left   shift ", Key::LeftShift},
      {"F12", Key::F12},           {"T", Key::T},
  };
  for (const Case& c : cases) {
    auto k = eng::key_from_name(c.name);
    ASSERT_TRUE(k.has_value()) << c.name;
    EXPECT_EQ(*k, c.key) << c.name;
  }
}

TEST(KeyNames, RejectsUnknownAndMalformedNames) {
  // Runs of blanks may shrink, but a blank may not be dropped: "leftshift" is refused.
  for (const char* name : {"", "spce", "leftshift", "f16", "none", "shift", "left shift x",
                           "a very long name that does not fit any key table entry at all"}) {
    EXPECT_FALSE(eng::key_from_name(name).has_value()) << "'" << name << "'";
  }
}

TEST(KeyNames, NoneAndOutOfRangeIdsNameNone) {
  EXPECT_EQ(eng::key_name(Key::None), "none");
  // An id past the last key must get the fallback name.
  EXPECT_EQ(eng::key_name(static_cast<Key>(60000)), "none");
}

}  // namespace
