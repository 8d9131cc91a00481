// The file store: location, folders, WAL, the lock within one process, bad files.
#include "tests/prefs/support.hpp"

#include "engine/core/log.hpp"

#include <fmt/format.h>
#include <sqlite3.h>

#include <set>

namespace {

using eng::PlayerPrefs;
using prefs_test::EnvGuard;
using prefs_test::files_starting_with;
using prefs_test::read_bytes;
using prefs_test::TempDir;
using prefs_test::write_bytes;
namespace fs = std::filesystem;

// Runs SQL on a file with plain SQLite (building hand-made stores).
void raw_sql(const fs::path& file, const char* sql) {
  // The connection is opened and closed inside this call, so a PlayerPrefs::open that follows
  // finds the file unlocked. On a failed open the ASSERT returns from this helper alone and the
  // calling test carries on. On success err stays null, which sqlite3_free accepts.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* err = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
  sqlite3_free(err);
  sqlite3_close(db);
}

// ---- location -------------------------------------------------------------------------------

TEST(PrefsPath, ExplicitBeatsEnvBeatsDefault) {
  // Both variables are set, so each expectation has a lower-ranked candidate to beat: the argument
  // beats MISSION_PREFS, and MISSION_PREFS beats the XDG folder.
  EnvGuard env("MISSION_PREFS", "/tmp/from-env.sqlite3");
  EnvGuard xdg("XDG_DATA_HOME", "/data/xdg");
  EXPECT_EQ(PlayerPrefs::resolve_path("/tmp/explicit.sqlite3"), "/tmp/explicit.sqlite3");
  EXPECT_EQ(PlayerPrefs::resolve_path(), "/tmp/from-env.sqlite3");
}

TEST(PrefsPath, DefaultIsUnderXdgDataHome) {
  EnvGuard env("MISSION_PREFS", std::nullopt);
  EnvGuard xdg("XDG_DATA_HOME", "/data/xdg");
  EXPECT_EQ(PlayerPrefs::resolve_path(), "/data/xdg/mission-game/prefs.sqlite3");
}

TEST(PrefsPath, FallsBackToHomeLocalShare) {
  // An empty value must not be taken as a path; the lookup has to go on to the XDG and HOME steps.
  EnvGuard env("MISSION_PREFS", "");  // empty counts as unset
  EnvGuard home("HOME", "/home/player");
  {
    EnvGuard xdg("XDG_DATA_HOME", std::nullopt);
    EXPECT_EQ(PlayerPrefs::resolve_path(), "/home/player/.local/share/mission-game/prefs.sqlite3");
  }
  {
    EnvGuard xdg("XDG_DATA_HOME", "relative/dir");  // the XDG spec says to ignore relative values
    EXPECT_EQ(PlayerPrefs::resolve_path(), "/home/player/.local/share/mission-game/prefs.sqlite3");
  }
}

TEST(PrefsPath, OpenDefaultUsesTheEnvironmentVariable) {
  TempDir dir;
  // The folder "env" does not exist yet, so the open has to create it.
  const fs::path file = dir / "env" / "chosen.sqlite3";
  EnvGuard env("MISSION_PREFS", file.string());
  {
    // The block closes the store before the file is opened again below; a second open while this
    // one lives would throw PrefsLockedError.
    auto prefs = PlayerPrefs::open_default();
    EXPECT_EQ(prefs->path(), file);
    prefs->set_int("openlevel", 2);
  }
  EXPECT_TRUE(fs::exists(file));
  EXPECT_EQ(PlayerPrefs::open(file)->get_int("openlevel"), 2);
  // An explicit path (the --prefs option) wins over the variable.
  const fs::path other = dir / "explicit.sqlite3";
  // MISSION_PREFS still names the first file here, so the argument has a real rival.
  EXPECT_EQ(PlayerPrefs::open_default(other)->path(), other);
}

TEST(PrefsPath, OpenDefaultCreatesTheGameFolderUnderXdgDataHome) {
  TempDir dir;
  EnvGuard env("MISSION_PREFS", std::nullopt);
  EnvGuard xdg("XDG_DATA_HOME", (dir / "share").string());
  auto prefs = PlayerPrefs::open_default();
  prefs->set_string("Name", "Ada");
  EXPECT_EQ(prefs->path(), dir / "share" / "mission-game" / "prefs.sqlite3");
  EXPECT_TRUE(fs::is_regular_file(dir / "share" / "mission-game" / "prefs.sqlite3"));
}

TEST(PrefsFile, CreatesMissingFolders) {
  TempDir dir;
  const fs::path file = dir / "a" / "b" / "c" / "prefs.sqlite3";
  // The temporary store dies at the end of this statement, which releases the lock for the open on
  // the next line and makes that line read from disk.
  PlayerPrefs::open(file)->set_int("x", 1);
  EXPECT_EQ(PlayerPrefs::open(file)->get_int("x"), 1);
}

TEST(PrefsFile, UsesWalMode) {
  TempDir dir;
  const fs::path file = dir / "prefs.sqlite3";
  {
    // The -wal check has to run while the store is open: SQLite checkpoints the WAL and removes it
    // when the last connection closes normally.
    auto prefs = PlayerPrefs::open(file);
    prefs->set_int("x", 1);
    EXPECT_TRUE(fs::exists(dir / "prefs.sqlite3-wal"));  // the set sits in the WAL
    EXPECT_FALSE(fs::exists(dir / "prefs.sqlite3-shm"));  // exclusive locking: index in heap memory
  }
  const std::string header = read_bytes(file);
  // An SQLite header is 100 bytes long. The ASSERT stops the test before the indexed reads below
  // can run past a shorter file.
  ASSERT_GE(header.size(), 100u);
  // The explicit length 16 keeps the NUL that ends the magic text: 15 visible characters plus one.
  // Without it the string would stop at 15 and never match.
  EXPECT_EQ(header.substr(0, 16), std::string("SQLite format 3\0", 16));
  EXPECT_EQ(header[18], 2);  // file format read/write versions 2 = WAL
  EXPECT_EQ(header[19], 2);
}

TEST(PrefsFile, AFolderAtThePathIsAnErrorNotACorruption) {
  TempDir dir;
  // A folder cannot be a damaged store, so the open must throw and leave it in place, where
  // garbage bytes in a regular file would be renamed and replaced.
  fs::create_directory(dir / "prefs.sqlite3");
  EXPECT_THROW(PlayerPrefs::open(dir / "prefs.sqlite3"), eng::PrefsError);
  EXPECT_TRUE(fs::is_directory(dir / "prefs.sqlite3"));
  EXPECT_TRUE(files_starting_with(dir.path(), "prefs.sqlite3.corrupt").empty());
}

// ---- lock -----------------------------------------------------------------------------------

TEST(PrefsLock, ASecondOpenOfTheSameFileIsRefused) {
  TempDir dir;
  const fs::path file = dir / "prefs.sqlite3";
  // This store must stay alive through the refused opens below, since its lock is what they run
  // into.
  auto first = PlayerPrefs::open(file);
  first->set_int("Coins", 5);
  try {
    PlayerPrefs::open(file);
    FAIL() << "second open succeeded";
  } catch (const eng::PrefsLockedError& e) {
    EXPECT_EQ(e.path(), file);
    EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
  }
  // Another spelling of the same file is the same file.
  EXPECT_THROW(PlayerPrefs::open(dir.path() / "." / "prefs.sqlite3"), eng::PrefsLockedError);
  // The link has a different name in the same folder, so a lock keyed on the path text as given
  // would miss it.
  fs::create_symlink(file, dir / "link.sqlite3");
  EXPECT_THROW(PlayerPrefs::open(dir / "link.sqlite3"), eng::PrefsLockedError);
  // The refused open did not disturb the holder.
  first->set_int("Coins", 6);
  EXPECT_EQ(first->get_int("Coins"), 6);
  // Destroying the holder releases the lock; without this the open below would throw.
  first.reset();
  EXPECT_EQ(PlayerPrefs::open(file)->get_int("Coins"), 6);  // free again once closed
}

TEST(PrefsFile, OnlyARegularFileOfBoundedSizeIsOpenedAndAnyOtherIsLeftAsItIs) {
  TempDir dir;
  fs::create_directories(dir / "folder");
  const fs::path big = dir / "big.sqlite3";
  { std::ofstream(big) << "x"; }
  // One byte past the limit is the smallest size that must be refused.
  fs::resize_file(big, PlayerPrefs::kMaxStoreBytes + 1);  // sparse: nothing is written
  struct Case { fs::path path; const char* fault; };
  const Case cases[] = {
      {dir / "folder", "not a regular file"},
      {big, "the file is larger than 64 MiB; it is left as it is"},
  };
  for (const Case& c : cases) {
    // ADD_FAILURE records the failure and lets the loop reach the remaining case, where FAIL would
    // leave the test at once.
    try {
      PlayerPrefs::open(c.path);
      ADD_FAILURE() << "opened " << c.path;
    } catch (const eng::PrefsError& e) {
      EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos) << e.what();
    }
  }
  // The unchanged size and the absence of a .corrupt name together show that an oversized file is
  // neither truncated nor moved aside.
  EXPECT_EQ(fs::file_size(big), PlayerPrefs::kMaxStoreBytes + 1);
  EXPECT_TRUE(files_starting_with(dir.path(), "big.sqlite3.corrupt").empty());
}

TEST(PrefsLock, LockedErrorIsAPrefsError) {
  TempDir dir;
  auto first = PlayerPrefs::open(dir / "p.sqlite3");
  // Callers that handle just the base error must also catch a locked store.
  EXPECT_THROW(PlayerPrefs::open(dir / "p.sqlite3"), eng::PrefsError);
}

// ---- bad files ------------------------------------------------------------------------------

class PrefsCorruptionTest : public ::testing::Test {
 protected:
  // Opens the store over a bad file and checks the common outcome: one error line naming the
  // path, the bad file kept byte for byte under a .corrupt- name, a fresh working store holding
  // `carried` keys (those that still read in the bad file).
  void expect_moved_aside(const std::string& what_in_log = "", std::size_t carried = 0) {
    // The bytes must be read before the open, because the open renames the bad file and puts a
    // fresh store at its path.
    const std::string original = read_bytes(file);
    {
      auto prefs = PlayerPrefs::open(file);
      // The size is checked before openlevel is set, so it counts carried keys alone.
      EXPECT_EQ(prefs->size(), carried);
      prefs->set_int("openlevel", 1);
      EXPECT_EQ(prefs->get_int("openlevel"), 1);
    }
    EXPECT_EQ(PlayerPrefs::open(file)->get_int("openlevel"), 1);  // the fresh store persists

    const auto aside = files_starting_with(dir.path(), "prefs.sqlite3.corrupt-");
    // Exactly one match is required, so a caller must first remove earlier moved files, and a
    // leftover -wal would break the count. The ASSERT also guards the aside[0] reads below.
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(read_bytes(aside[0]) == original) << aside[0] << " differs from the bad file";
    // The count covers both opens above, so the reopen of the fresh store must log no error. A
    // caller that has already provoked errors has to clear the log first.
    ASSERT_EQ(log.count(eng::LogLevel::Error), 1u);
    const std::string line = error_line();
    EXPECT_NE(line.find(file.string()), std::string::npos) << line;
    EXPECT_NE(line.find(aside[0].string()), std::string::npos) << line;
    if (!what_in_log.empty()) {
      EXPECT_NE(line.find(what_in_log), std::string::npos) << line;
    }
  }
  // Returns the first error line, or an empty string if there is none, so a search in the result
  // then fails instead of crashing.
  std::string error_line() const {
    for (const auto& l : log.lines()) {
      if (l.level == eng::LogLevel::Error) return l.text;
    }
    return {};
  }

  // The order of these members matters: sink refers to log, and file is built from dir.
  // Destruction runs in reverse, so the sink goes before the log it writes to.
  eng::CaptureSink log;
  eng::ScopedLogSink sink{log};
  TempDir dir;
  fs::path file = dir / "prefs.sqlite3";
};

TEST_F(PrefsCorruptionTest, GarbageFileIsMovedAside) {
  std::string garbage;
  // Each round adds 27 bytes, 13500 in total, so the file is well past the 100-byte header and
  // several 4096-byte pages long.
  for (int i = 0; i < 500; ++i) garbage += "this is not a database \x01\x02\xff ";
  write_bytes(file, garbage);
  expect_moved_aside("not a database");
}

TEST_F(PrefsCorruptionTest, ShortGarbageFileIsMovedAside) {
  // One byte is shorter than the 16-byte magic text. No reason is expected in the log line, just
  // the common outcome.
  write_bytes(file, "x");
  expect_moved_aside();
}

TEST_F(PrefsCorruptionTest, DatabaseOfAnotherSchemaIsMovedAside) {
  // SQLite itself reads this file without complaint, so the refusal has to come from the store's
  // own check of what the database is.
  raw_sql(file, "CREATE TABLE scores(name TEXT, points INTEGER); INSERT INTO scores VALUES('a', 1);");
  expect_moved_aside("not a preference store");
}

TEST_F(PrefsCorruptionTest, PrefsTableWithWrongColumnsIsMovedAside) {
  raw_sql(file,
          "CREATE TABLE prefs(key TEXT PRIMARY KEY, value) WITHOUT ROWID;"
          "PRAGMA application_id = 1296519238; PRAGMA user_version = 1;");
  expect_moved_aside("wrong schema");
}

TEST_F(PrefsCorruptionTest, ExtraSchemaObjectsAreMovedAside) {
  { PlayerPrefs::open(file)->set_int("a", 1); }
  // The trigger empties the table after each insert, so a store that accepted this file would lose
  // its values on the next set of a new key.
  raw_sql(file, "CREATE TRIGGER t AFTER INSERT ON prefs BEGIN DELETE FROM prefs; END;");
  log.clear();
  expect_moved_aside("wrong schema", 1);  // "a" reads, and the trigger is left behind
}

TEST_F(PrefsCorruptionTest, DamagedPagesAreMovedAsideAndWhatStillReadsIsCarriedOver) {
  {
    auto prefs = PlayerPrefs::open(file);
    // The fill letter runs from 'a' for key00 to 't' for key19, so a value returned under the
    // wrong key would be noticed.
    for (int i = 0; i < 20; ++i) prefs->set_string(fmt::format("key{:02}", i), std::string(3000, 'a' + i));
  }
  std::string bytes = read_bytes(file);
  ASSERT_GT(bytes.size(), 4u * 4096);
  // Overwrites the third page, bytes 8192 to 12287. The pattern varies by position: byte 8192
  // becomes 0xA5 and byte 8193 becomes 0xBA.
  for (std::size_t i = 2 * 4096; i < 3 * 4096; ++i) bytes[i] = static_cast<char>(0xA5 ^ (i * 31));
  write_bytes(file, bytes);
  log.clear();
  {
    // The keys whose pages are intact come back as they were; the error line says which. (The
    // damage fell in key00's overflow page, whose bytes SQLite cannot check: it reads back.)
    auto prefs = PlayerPrefs::open(file);
    // Starts at 1 because key00's content is not promised after the damage, although it still
    // counts among the 20 carried keys.
    for (int i = 1; i < 20; ++i)
      EXPECT_EQ(prefs->get_string(fmt::format("key{:02}", i)), std::string(3000, 'a' + i)) << i;
    EXPECT_NE(error_line().find("carried over the 20 keys that read cleanly (\"key"), std::string::npos) << error_line();
  }
  log.clear();
  // The first open left a fresh store at this path, so the damaged bytes are put back. The log and
  // the earlier moved file are cleared as well, because the helper expects one of each.
  write_bytes(file, bytes);
  for (const auto& f : files_starting_with(dir.path(), "prefs.sqlite3.corrupt-")) fs::remove(f);
  expect_moved_aside("", 20);
}

// The probe's case: one damaged page at the end of a store whose progress keys sit on an intact
// page. The progress comes back; what the damage hid is reported.
TEST_F(PrefsCorruptionTest, AOnePageDamageKeepsTheProgressThatStillReads) {
  {
    auto prefs = PlayerPrefs::open(file);
    prefs->set_int("openlevel", 2);
    prefs->set_int("key", 2);
    prefs->set_float("volume", 0.5f);
    // The 60 fillers hold 12000 bytes, about three pages, and their "zz" names sort after the
    // progress keys. That keeps the progress away from the last page; i % 26 keeps the letters
    // within a to z.
    for (int i = 0; i < 60; ++i) prefs->set_string(fmt::format("zz{:02}", i), std::string(200, 'a' + i % 26));
  }
  std::string bytes = read_bytes(file);
  const std::size_t pages = bytes.size() / 4096;
  ASSERT_GE(pages, 4u);
  // Damages the last whole page: with 5 pages, bytes 16384 to 20479.
  for (std::size_t i = (pages - 1) * 4096; i < pages * 4096; ++i) bytes[i] = static_cast<char>(0xA5 ^ (i * 31));
  write_bytes(file, bytes);
  log.clear();
  auto prefs = PlayerPrefs::open(file);
  EXPECT_EQ(prefs->get_int("openlevel"), 2);
  EXPECT_EQ(prefs->get_int("key"), 2);
  EXPECT_EQ(prefs->get_float("volume"), 0.5f);
  // 3 progress keys and 60 fillers make 63, so a smaller size proves that the damage did cost some
  // keys.
  EXPECT_LT(prefs->size(), 63u);
  const std::string line = error_line();
  EXPECT_NE(line.find("\"openlevel\""), std::string::npos) << line;
  EXPECT_NE(line.find("the rest could not be read"), std::string::npos) << line;
  EXPECT_NE(line.find(".corrupt-"), std::string::npos) << line;
  prefs.reset();
  EXPECT_EQ(PlayerPrefs::open(file)->get_int("openlevel"), 2);  // written to the fresh store
}

TEST_F(PrefsCorruptionTest, TruncatedFileIsMovedAside) {
  {
    auto prefs = PlayerPrefs::open(file);
    for (int i = 0; i < 20; ++i) prefs->set_string(fmt::format("key{:02}", i), std::string(3000, 'a' + i));
  }
  std::string bytes = read_bytes(file);
  ASSERT_GT(bytes.size(), 4u * 4096);
  // Keeps 8292 bytes: two whole pages and 100 bytes of a third. Nothing is expected to be carried
  // over, as the helper's default of 0 says.
  write_bytes(file, bytes.substr(0, 2 * 4096 + 100));
  log.clear();
  expect_moved_aside();
}

TEST_F(PrefsCorruptionTest, TwoBadFilesInARowKeepDistinctNames) {
  write_bytes(file, std::string(5000, 'A'));
  { PlayerPrefs::open(file); }
  // The second bad file arrives right after the first, so the name chosen for it must not
  // overwrite the one already set aside.
  write_bytes(file, std::string(5000, 'B'));
  { PlayerPrefs::open(file); }
  const auto aside = files_starting_with(dir.path(), "prefs.sqlite3.corrupt-");
  ASSERT_EQ(aside.size(), 2u);
  // A set makes the comparison independent of the order in which the two names are listed.
  std::set<std::string> contents{read_bytes(aside[0]), read_bytes(aside[1])};
  EXPECT_EQ(contents, (std::set<std::string>{std::string(5000, 'A'), std::string(5000, 'B')}));
  EXPECT_EQ(log.count(eng::LogLevel::Error), 2u);
}

TEST_F(PrefsCorruptionTest, LeftoverWalIsMovedWithItsFile) {
  write_bytes(file, std::string(5000, 'A'));
  write_bytes(dir / "prefs.sqlite3-wal", "old wal");
  { PlayerPrefs::open(file)->set_int("x", 1); }
  const auto aside = files_starting_with(dir.path(), "prefs.sqlite3.corrupt-");
  ASSERT_EQ(aside.size(), 2u);  // the file and its -wal
  // The indexes rely on the list being in name order, where a name comes before the same name with
  // "-wal" added.
  EXPECT_TRUE(read_bytes(aside[0]) == std::string(5000, 'A'));
  EXPECT_EQ(aside[1].string(), aside[0].string() + "-wal");
  EXPECT_EQ(read_bytes(aside[1]), "old wal");
  EXPECT_EQ(PlayerPrefs::open(file)->get_int("x"), 1);
}

TEST_F(PrefsCorruptionTest, AnEmptyFileIsAFreshStore) {
  // SQLite treats a zero-byte file as an empty database, so there is nothing to rescue or report.
  write_bytes(file, "");
  EXPECT_EQ(PlayerPrefs::open(file)->size(), 0u);
  EXPECT_TRUE(files_starting_with(dir.path(), "prefs.sqlite3.corrupt-").empty());
  EXPECT_EQ(log.count(eng::LogLevel::Error), 0u);
}

TEST_F(PrefsCorruptionTest, AnUnreadableValueIsSkippedWithAWarning) {
  {
    auto prefs = PlayerPrefs::open(file);
    prefs->set_int("good", 1);
    prefs->set_int("big", 2);
  }
  // The number is 2^40, against an int32 maximum of 2147483647. The row is sound to SQLite, so
  // just this key is dropped and the file stays in place.
  raw_sql(file, "UPDATE prefs SET value = 1099511627776 WHERE key = 'big'");  // beyond 32 bits
  auto prefs = PlayerPrefs::open(file);
  EXPECT_EQ(prefs->get_int("good"), 1);
  EXPECT_FALSE(prefs->has_key("big"));
  EXPECT_EQ(log.count(eng::LogLevel::Warning), 1u);
  EXPECT_TRUE(log.contains("big"));
  EXPECT_TRUE(files_starting_with(dir.path(), "prefs.sqlite3.corrupt-").empty());
  prefs->set_int("big", 3);  // a set repairs it
  // The store must close before the next open, which then shows that the repaired value reached
  // the file.
  prefs.reset();
  EXPECT_EQ(PlayerPrefs::open(file)->get_int("big"), 3);
}

}  // namespace
