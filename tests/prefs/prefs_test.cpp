// The store's API, on both the in-memory and the file store; the current store.
#include "tests/prefs/support.hpp"

#include "engine/core/log.hpp"

#include <cmath>
#include <limits>

namespace {

using eng::PlayerPrefs;
using eng::PrefType;
using prefs_test::TempDir;

// The test parameter: each TEST_P below runs once per kind.
enum class Kind { Memory, File };

// Gives each test an empty store of the kind under test and captures the log. Members are
// destroyed in reverse order, so the store closes while its folder and the log sink still exist.
class PrefsApiTest : public ::testing::TestWithParam<Kind> {
 protected:
  void SetUp() override { reopen(); }
  // For the file store, closes and opens the file again: every assertion after a reopen checks
  // what was persisted, not only the cache.
  void reopen() {
    if (GetParam() == Kind::Memory) {
      // A memory store would lose its content on closing, so a reopen keeps the existing one and
      // creates it just on the first call.
      if (!prefs) prefs = PlayerPrefs::open_in_memory();
      return;
    }
    // The old store must be destroyed first. The assignment below opens the new one before it
    // drops the old, which would still hold the lock and cause a PrefsLockedError.
    prefs.reset();
    prefs = PlayerPrefs::open(dir / "prefs.sqlite3");
  }

  eng::CaptureSink log;
  eng::ScopedLogSink sink{log};
  TempDir dir;
  std::unique_ptr<PlayerPrefs> prefs;
};

// The result becomes part of the test name, so it must hold letters, digits or underscores alone.
const char* name_of(Kind k) { return k == Kind::Memory ? "Memory" : "File"; }
// Shown by name in test listings and failures (not as its bytes).
inline void PrintTo(Kind k, std::ostream* os) { *os << name_of(k); }

INSTANTIATE_TEST_SUITE_P(Stores, PrefsApiTest, ::testing::Values(Kind::Memory, Kind::File),
                         [](const auto& info) { return name_of(info.param); });

TEST_P(PrefsApiTest, TheChangeCountMovesOnEveryChangeAndOnlyThen) {
  // Reports whether the counter differs after the call. The counter is static, so it is not tied
  // to the store in prefs and also sees the swap of stores at the end.
  const auto moved = [&](auto&& change) {
    const std::uint64_t before = PlayerPrefs::changes();
    change();
    return PlayerPrefs::changes() != before;
  };
  EXPECT_TRUE(moved([&] { prefs->set_int("key", 4); }));
  EXPECT_FALSE(moved([&] { prefs->set_int("key", 4); }));  // the same value
  EXPECT_FALSE(moved([&] { (void)prefs->get_int("key"); }));
  // The type changes from int to string, which counts as a change even though both read as 4.
  EXPECT_TRUE(moved([&] { prefs->set_string("key", "4"); }));
  EXPECT_TRUE(moved([&] { prefs->delete_key("key"); }));
  EXPECT_FALSE(moved([&] { prefs->delete_key("key"); }));  // nothing to delete
  // The store is already empty here, as its one key was deleted above. Unlike delete_key on an
  // absent key, delete_all still moves the count.
  EXPECT_TRUE(moved([&] { prefs->delete_all(); }));
  EXPECT_TRUE(moved([&] { eng::ScopedPrefs other; }));  // another store in, and out again
}

TEST_P(PrefsApiTest, AbsentKeysYieldTheDefaults) {
  EXPECT_EQ(prefs->get_int("openlevel"), 0);
  EXPECT_EQ(prefs->get_float("volume"), 0.0f);
  EXPECT_EQ(prefs->get_string("Name"), "");
  EXPECT_EQ(prefs->get_int("openlevel", 42), 42);
  EXPECT_EQ(prefs->get_float("volume", 0.5f), 0.5f);
  EXPECT_EQ(prefs->get_string("Name", "nobody"), "nobody");
  EXPECT_FALSE(prefs->has_key("openlevel"));
  EXPECT_EQ(prefs->type_of("openlevel"), std::nullopt);
  EXPECT_EQ(prefs->size(), 0u);
}

TEST_P(PrefsApiTest, EachTypeRoundTrips) {
  prefs->set_int("openlevel", 3);
  prefs->set_int("min", std::numeric_limits<std::int32_t>::min());
  prefs->set_int("max", std::numeric_limits<std::int32_t>::max());
  prefs->set_float("volume", 0.1f);
  // The smallest positive float is an ordinary value as a double, so it must not come back as
  // zero.
  prefs->set_float("tiny", std::numeric_limits<float>::denorm_min());
  prefs->set_float("neg", -123.456f);
  prefs->set_float("inf", std::numeric_limits<float>::infinity());
  // SQLite turns a bound NaN into NULL, so the file store needs its own way to bring it back.
  prefs->set_float("nan", std::numeric_limits<float>::quiet_NaN());
  prefs->set_string("Name", "Zo\xc3\xab \xe2\x9c\x93");
  prefs->set_string("empty", "");
  // The length 3 is needed because the string would otherwise end at the NUL and hold just "a".
  prefs->set_string("nul", std::string("a\0b", 3));
  prefs->set_string("long", std::string(100000, 'x'));
  reopen();
  EXPECT_EQ(prefs->get_int("openlevel"), 3);
  EXPECT_EQ(prefs->get_int("min"), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(prefs->get_int("max"), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(prefs->get_float("volume"), 0.1f);  // exact: a float survives the trip through a double
  EXPECT_EQ(prefs->get_float("tiny"), std::numeric_limits<float>::denorm_min());
  EXPECT_EQ(prefs->get_float("neg"), -123.456f);
  EXPECT_EQ(prefs->get_float("inf"), std::numeric_limits<float>::infinity());
  // NaN is unequal to itself, so EXPECT_EQ cannot be used. The default 1.0f makes a missing key
  // fail the check.
  EXPECT_TRUE(std::isnan(prefs->get_float("nan", 1.0f)));
  EXPECT_EQ(prefs->get_string("Name"), "Zo\xc3\xab \xe2\x9c\x93");
  EXPECT_TRUE(prefs->has_key("empty"));
  // The non-empty default tells a stored empty string from an absent key.
  EXPECT_EQ(prefs->get_string("empty", "default"), "");
  EXPECT_EQ(prefs->get_string("nul"), std::string("a\0b", 3));
  EXPECT_EQ(prefs->get_string("long"), std::string(100000, 'x'));
  EXPECT_EQ(prefs->type_of("openlevel"), PrefType::Int);
  EXPECT_EQ(prefs->type_of("volume"), PrefType::Float);
  EXPECT_EQ(prefs->type_of("Name"), PrefType::String);
  // 3 ints, 5 floats and 4 strings make 12.
  EXPECT_EQ(prefs->size(), 12u);
}

TEST_P(PrefsApiTest, GetOfTheWrongTypeYieldsTheDefault) {
  prefs->set_int("Coins", 5);
  prefs->set_float("speed", 2.5f);
  // The text is numeric, so a getter that parsed strings would return 7 below instead of the
  // default.
  prefs->set_string("Name", "7");
  reopen();
  EXPECT_EQ(prefs->get_float("Coins", -1.0f), -1.0f);
  EXPECT_EQ(prefs->get_string("Coins", "none"), "none");
  EXPECT_EQ(prefs->get_int("speed", -1), -1);
  EXPECT_EQ(prefs->get_string("speed"), "");
  EXPECT_EQ(prefs->get_int("Name"), 0);
  EXPECT_EQ(prefs->get_float("Name"), 0.0f);
  EXPECT_EQ(prefs->get_int("Coins"), 5);  // the value itself is untouched
}

TEST_P(PrefsApiTest, KeysAreCaseSensitive) {
  // The first two keys differ in the case of one letter, so a store that folded case would end up
  // with a single entry.
  prefs->set_int("characterselection", 1);
  prefs->set_int("characterSelection", 2);
  prefs->set_string("KEY", "upper");
  reopen();
  EXPECT_EQ(prefs->get_int("characterselection"), 1);
  EXPECT_EQ(prefs->get_int("characterSelection"), 2);
  EXPECT_FALSE(prefs->has_key("CharacterSelection"));
  EXPECT_FALSE(prefs->has_key("key"));
  EXPECT_EQ(prefs->get_string("KEY"), "upper");
  EXPECT_EQ(prefs->size(), 3u);
}

TEST_P(PrefsApiTest, SetOfAnotherTypeReplacesTheValue) {
  prefs->set_int("x", 1);
  prefs->set_string("x", "one");
  reopen();
  EXPECT_EQ(prefs->type_of("x"), PrefType::String);
  EXPECT_EQ(prefs->get_int("x", -1), -1);
  EXPECT_EQ(prefs->get_string("x"), "one");
  prefs->set_float("x", 1.5f);
  reopen();
  EXPECT_EQ(prefs->get_float("x"), 1.5f);
  EXPECT_EQ(prefs->get_string("x", "gone"), "gone");
  // Two sets with no reopen between them: the later one must win in the file too.
  prefs->set_int("x", 9);
  prefs->set_int("x", 10);
  reopen();
  EXPECT_EQ(prefs->get_int("x"), 10);
  EXPECT_EQ(prefs->size(), 1u);
}

TEST_P(PrefsApiTest, SettingTheSameValueAgainKeepsIt) {
  prefs->set_string("Language", "English");
  prefs->set_string("Language", "English");
  prefs->set_float("z", 0.0f);
  // 0.0f == -0.0f is true, so a plain comparison would skip this write as unchanged.
  prefs->set_float("z", -0.0f);  // differs bitwise, so it is stored
  reopen();
  EXPECT_EQ(prefs->get_string("Language"), "English");
  // The default is positive, so a lost key fails here as well.
  EXPECT_TRUE(std::signbit(prefs->get_float("z", 1.0f)));
}

TEST_P(PrefsApiTest, DeleteKeyAndDeleteAll) {
  prefs->set_int("a", 1);
  prefs->set_int("b", 2);
  prefs->set_string("c", "3");
  prefs->delete_key("a");
  // Deleting a key that was never set must pass without an error.
  prefs->delete_key("never-set");
  reopen();
  EXPECT_FALSE(prefs->has_key("a"));
  EXPECT_EQ(prefs->get_int("a", -1), -1);
  EXPECT_TRUE(prefs->has_key("b"));
  prefs->delete_all();
  reopen();
  EXPECT_EQ(prefs->size(), 0u);
  EXPECT_FALSE(prefs->has_key("b"));
  EXPECT_FALSE(prefs->has_key("c"));
  prefs->set_int("a", 4);  // usable after delete_all
  reopen();
  EXPECT_EQ(prefs->get_int("a"), 4);
}

TEST_P(PrefsApiTest, TheEmptyStringIsAKey) {
  prefs->set_int("", 7);
  // A default string_view has a null data pointer, and SQLite binds a null text pointer as NULL
  // rather than ''. Both spellings must reach the same key, so 8 replaces 7.
  prefs->set_int(std::string_view{}, 8);
  reopen();
  EXPECT_TRUE(prefs->has_key(""));
  EXPECT_EQ(prefs->get_int(""), 8);
  prefs->delete_key(std::string_view{});
  reopen();
  EXPECT_FALSE(prefs->has_key(""));
}

TEST_P(PrefsApiTest, NoErrorsAreLogged) {
  prefs->set_int("openlevel", 1);
  prefs->set_int("key", 1);
  reopen();
  EXPECT_EQ(log.count(eng::LogLevel::Error), 0u);
  EXPECT_EQ(log.count(eng::LogLevel::Warning), 0u);
}

TEST(PrefsMemory, HasNoFileAndIsIndependent) {
  // Both stores are alive at once: memory stores have no file to lock and share no values.
  auto a = PlayerPrefs::open_in_memory();
  auto b = PlayerPrefs::open_in_memory();
  EXPECT_TRUE(a->in_memory());
  EXPECT_TRUE(a->path().empty());
  a->set_int("Coins", 10);
  EXPECT_FALSE(b->has_key("Coins"));
}

TEST(PrefsCurrent, IsAnInMemoryStoreUntilOneIsInstalled) {
  // Takes out whatever store is current, so that the next current() has to create one.
  auto saved = PlayerPrefs::install(nullptr);
  PlayerPrefs& first = PlayerPrefs::current();
  EXPECT_TRUE(first.in_memory());
  first.set_int("Coins", 3);
  EXPECT_EQ(&PlayerPrefs::current(), &first);  // the same store on every call
  EXPECT_EQ(PlayerPrefs::current().get_int("Coins"), 3);
  // The returned memory store is discarded and destroyed here, so first must not be used after
  // this line.
  PlayerPrefs::install(std::move(saved));
}

TEST(PrefsCurrent, InstallReturnsThePreviousStore) {
  auto mine = PlayerPrefs::open_in_memory();
  // The raw pointer is taken before the move leaves mine empty; it serves to compare identity
  // later.
  PlayerPrefs* raw = mine.get();
  auto previous = PlayerPrefs::install(std::move(mine));
  EXPECT_EQ(&PlayerPrefs::current(), raw);
  auto back = PlayerPrefs::install(std::move(previous));
  EXPECT_EQ(back.get(), raw);
}

TEST(PrefsCurrent, ScopedPrefsPutsThePreviousStoreBack) {
  // This reference stays valid through the block because the scoped object keeps the replaced
  // store alive until it puts it back.
  PlayerPrefs& outer = PlayerPrefs::current();
  {
    eng::ScopedPrefs scoped;
    EXPECT_NE(&PlayerPrefs::current(), &outer);
    scoped.prefs().set_int("key", 2);
    EXPECT_EQ(PlayerPrefs::current().get_int("key"), 2);
  }
  EXPECT_EQ(&PlayerPrefs::current(), &outer);
}

TEST(PrefsCurrent, CanBeAFileStore) {
  TempDir dir;
  {
    // The scoped object owns the file store, so leaving the block closes it and frees the lock for
    // the open below.
    eng::ScopedPrefs scoped(PlayerPrefs::open(dir / "prefs.sqlite3"));
    PlayerPrefs::current().set_int("openlevel", 4);
  }
  EXPECT_EQ(PlayerPrefs::open(dir / "prefs.sqlite3")->get_int("openlevel"), 4);
}

}  // namespace
