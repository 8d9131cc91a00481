// The code lock: the activator, the keys' names and events, the scrolling
// four-cell display, clearing, and the code check's door or alarm.
#include "engine/audio/audio.hpp"
#include "game/activities/keypad.hpp"
#include "tests/stations/stations_fixture.hpp"

#include <memory>
#include <sstream>
#include <vector>
#include <ostream>
#include <string>

namespace test {
namespace {

// The digit sprites take indexes 0 to 9, so the blank one comes last, at 10.
constexpr int kBlank = 10;

class CodeLock : public StationFixture {
 protected:
  void SetUp() override {
    StationFixture::SetUp();
    // An ASSERT that fails in the base SetUp returns from that function only; without this check
    // the code below would go on with managers that were never found.
    if (HasFatalFailure()) return;
    // The bound is inclusive and makes eleven sprites. Their names are what cells() reads back:
    // "7" shows as 7, "blank" as an underscore.
    for (int i = 0; i <= kBlank; ++i) {
      sprites.push_back(std::make_unique<eng::Sprite>());
      sprites.back()->name = i == kBlank ? "blank" : std::to_string(i);
    }
    alarm_clip.name = "Alarm";
    // The panel stays hidden until its display has every field below, then it is shown and stepped
    // so that the display starts complete.
    panel = part("Keypad", false);
    door = figure("HouseDoor");
    auto& d = *panel->add_component<game::digitaldisplay>();
    // The display gets plain pointers; the fixture's sprites vector owns the sprites, and
    // unique_ptr keeps each at one address.
    for (auto& s : sprites) d.digits.emplace_back(s.get());
    for (int i = 0; i < 4; ++i) d.characters.emplace_back(part("Cell" + std::to_string(i))->add_component<eng::ui::Image>());
    d.gm = gm;
    d.lockdor = door;
    d.dialsystem = panel;
    eng::Ref<eng::GameObject> siren = part("Siren");
    d.alarm = siren->add_component<eng::AudioSource>();
    // The siren must not play by itself, or its start would be counted by alarms() as a wrong
    // code.
    d.alarm->playOnAwake = false;
    d.alarm->clip = &alarm_clip;
    display = &d;
    panel->set_active(true);
    world.step();
  }

  // A key on the panel named `object_name`, started.
  template <typename Key = game::pushButtonValue>
  Key& key(const std::string& object_name) {
    eng::GameObject* o = world.create_object(object_name, &panel->transform());
    // The button goes on before the step that starts the key, so it is there when the key adds its
    // click listener.
    o->add_component<eng::ui::Button>();
    Key& k = *o->add_component<Key>();
    world.step();
    return k;
  }
  // Goes the whole way from the button through the key's event to the display, while type() calls
  // the display directly and needs no key objects.
  static void click(eng::Behaviour& k) { k.get_component<eng::ui::Button>()->onClick.invoke(); }
  // Presses the keys named in `keys` ("One Two Hash") on the display.
  void type(const std::string& keys) {
    // Extraction splits on whitespace, so an empty string presses nothing.
    std::istringstream in(keys);
    for (std::string k; in >> k;) display->AddDigitToCodeSequence(k);
  }
  // The display's cells as digits, "_" for the blank cell: "__12".
  std::string cells() const {
    std::string out;
    for (const auto& c : display->characters) {
      const eng::Sprite* s = c->sprite.get();
      // A question mark stands for a cell with no sprite at all, which keeps it distinct from a
      // blank one. The first letter is enough because digit names are one character long.
      out += !s ? '?' : s->name == "blank" ? '_' : s->name[0];
    }
    return out;
  }
  bool door_opened() const { return door->get_component<eng::Animator>()->get_bool("free"); }
  std::size_t alarms() const { return audio->count(eng::AudioEvent::Play, "Alarm"); }

  std::vector<std::unique_ptr<eng::Sprite>> sprites;
  eng::AudioClip alarm_clip;
  eng::Ref<eng::GameObject> panel, door;
  game::digitaldisplay* display = nullptr;
};

TEST_F(CodeLock, TheActivatorOpensTheKeypadForThePlayerOnly) {
  // SetUp leaves the panel showing, so it is hidden first to make the opening visible.
  panel->set_active(false);
  auto& lock = activity<game::diallockactivator>("LockVolume");
  lock.dialpad = panel;
  world.step();
  eng::Ref<eng::GameObject> crate = part("Crate");
  // A count above zero shows that the crate's entry was delivered, so the panel staying hidden
  // means the crate was refused and not that it missed the volume.
  ASSERT_GT(enter_trigger(world, *crate, lock.game_object()), 0);
  EXPECT_FALSE(panel->active_self());
  ASSERT_GT(enter_trigger(world, *obj("Player"), lock.game_object()), 0);
  EXPECT_TRUE(panel->active_self());
}

TEST_F(CodeLock, KeysTakeTheirNameBeforeTheFirstUnderscore) {
  auto& seven = key("Seven_key_2");
  EXPECT_EQ(seven.buttonname, "Seven_key_2");
  // The letters of "Seven" fill positions 0 to 4, so the first underscore is at 5 and the value is
  // the five characters before it. The later underscore, at 9, plays no part.
  EXPECT_EQ(seven.deviderPosition, 5);
  EXPECT_EQ(seven.buttonValue, "Seven");
  click(seven);
  EXPECT_EQ(display->codesequence, "7");
  EXPECT_EQ(cells(), "___7");

  // No "_": no key name and no listener.
  auto& bare = key("Eight");
  EXPECT_EQ(bare.buttonValue, "");
  EXPECT_EQ(bare.get_component<eng::ui::Button>()->onClick.listener_count(), 0u);
  // The other key class sends on an event nobody listens to.
  auto& other = key<game::dialpadbuttonvalue>("Nine_key");
  EXPECT_EQ(other.buttonValue, "Nine");
  click(other);
  EXPECT_EQ(game::dialpadbuttonvalue::ButtonPressed.listener_count(), 0u);
  EXPECT_EQ(display->codesequence, "7");
  EXPECT_EQ(cells(), "___7");
}

struct TypingCase {
  const char* keys;
  const char* sequence;
  const char* cells;
};
// The keys pressed, run together ("FourTwo"), in test names and failures.
inline void PrintTo(const TypingCase& c, std::ostream* os) {
  std::string keys;
  for (const char* k = c.keys; *k; ++k)
    if (*k != ' ') keys += *k;
  *os << (keys.empty() ? "NoKeys" : keys);
}

class CodeLockTyping : public CodeLock, public ::testing::WithParamInterface<TypingCase> {};

// Each digit enters at the right and pushes the earlier ones left: Four gives "___4", then Two
// gives "__42". No case here has Hash check a typed code, so even a full wrong one such as 4291
// must leave alarm and door alone.
TEST_P(CodeLockTyping, DigitsScrollIntoCellThree) {
  const TypingCase c = GetParam();
  type(c.keys);
  EXPECT_EQ(display->codesequence, c.sequence);
  EXPECT_EQ(cells(), c.cells);
  EXPECT_EQ(alarms(), 0u);
  EXPECT_FALSE(door_opened());
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, CodeLockTyping,
    ::testing::Values(TypingCase{"", "", "____"}, TypingCase{"Four", "4", "___4"},
                      TypingCase{"Four Two", "42", "__42"}, TypingCase{"Four Two Nine", "429", "_429"},
                      TypingCase{"Four Two Nine One", "4291", "4291"},
                      TypingCase{"Four Two Nine One Five", "4291", "4291"},  // a fifth digit is ignored
                      TypingCase{"Four Two Nine One Star", "", "____"},
                      TypingCase{"Four Two Nine One Star Six", "6", "___6"},
                      TypingCase{"Hash", "", "____"},                      // nothing to check
                      TypingCase{"Four Plus Two Hello", "42", "__42"}));  // other names ignored

TEST_F(CodeLock, StarWritesEnterToTheLog) {
  log.clear();
  type("One Star");
  EXPECT_EQ(log.count_containing("Enter"), 1u);
}

TEST_F(CodeLock, TheRightCodeOpensTheDoorAndClosesThePanelWithNoOutcome) {
  log.clear();
  type("Three Seven Zero Two Hash");
  EXPECT_TRUE(door_opened());
  EXPECT_FALSE(panel->active_self());
  EXPECT_TRUE(log.contains("correct"));
  // The code itself must not reach the log, only the verdict.
  EXPECT_FALSE(log.contains("3702"));
  EXPECT_EQ(alarms(), 0u);
  // Three seconds outlast the one second in which a wrong code brings up the failure popup, so a
  // late outcome would show here.
  play(3.0f);
  EXPECT_FALSE(won() || lost());
}

class CodeLockWrong : public CodeLock, public ::testing::WithParamInterface<const char*> {};

TEST_P(CodeLockWrong, SoundsTheAlarmAndFails) {
  log.clear();
  type(GetParam());
  EXPECT_FALSE(door_opened());
  EXPECT_TRUE(panel->active_self());
  EXPECT_TRUE(log.contains("wrong"));
  // These digits begin both the typed 3701 and the right 3702, so one search catches either code
  // leaking into the log.
  EXPECT_FALSE(log.contains("370"));
  EXPECT_EQ(alarms(), 1u);
  play(1.0f);
  EXPECT_TRUE(lost());
}

// A wrong digit, and a code shorter than the four-digit one.
INSTANTIATE_TEST_SUITE_P(Codes, CodeLockWrong, ::testing::Values("Three Seven Zero One Hash", "Three Seven Hash"));

TEST_F(CodeLock, TheCodeIsTheDisplaysSetting) {
  // Set after the display has started, which shows that the code is read when Hash is pressed. The
  // leading zeros count as typed digits.
  display->unlockCode = "0042";
  type("Zero Zero Four Two Hash");
  EXPECT_TRUE(door_opened());
}

TEST_F(CodeLock, TheDisplayStopsListeningWhenItIsDestroyed) {
  // The event is static and shared, so the test compares with the count before the destruction and
  // not with zero.
  const std::size_t listening = game::pushButtonValue::ButtonPressed.listener_count();
  world.destroy(panel.get());
  world.step();
  EXPECT_EQ(game::pushButtonValue::ButtonPressed.listener_count(), listening - 1);
  game::pushButtonValue::ButtonPressed.raise("One");  // harmless
}

}  // namespace
}  // namespace test
