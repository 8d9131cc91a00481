// The persistent preference store: case-sensitive string keys holding a 32-bit int, a float or a
// string. Every set is committed to SQLite (WAL, synchronous=FULL) before it returns; every get is
// served from an in-memory cache loaded at open. Main thread only. See docs/PREFS.md.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

namespace eng {

// A store that cannot be opened for a reason other than a bad file (I/O, permissions, no home).
class PrefsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The store file is held by another running instance of the game. `path()` names the store file.
class PrefsLockedError : public PrefsError {
 public:
  explicit PrefsLockedError(std::filesystem::path path);
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

enum class PrefType { Int, Float, String };

class PlayerPrefs {
 public:
  using Value = std::variant<std::int32_t, float, std::string>;

  // Name of the game's folder under the data directory and of the store file in it.
  static constexpr const char* kGameFolder = "mission-game";
  static constexpr const char* kFileName = "prefs.sqlite3";
  static constexpr const char* kEnvVar = "MISSION_PREFS";
  // The largest store file opened (a game's store is a few KiB); a larger one, or one that is not
  // a regular file, is refused with PrefsError and left as it is.
  static constexpr std::uintmax_t kMaxStoreBytes = std::uintmax_t{64} << 20;

  // Where the store lives: `explicit_path` if non-empty, else $MISSION_PREFS if non-empty, else
  // $XDG_DATA_HOME/mission-game/prefs.sqlite3 (XDG_DATA_HOME absolute), else
  // ~/.local/share/mission-game/prefs.sqlite3. Throws PrefsError when no home directory is known.
  static std::filesystem::path resolve_path(const std::filesystem::path& explicit_path = {});

  // Opens (creating folders and file as needed) the store at `path` and locks it for the
  // lifetime of the returned object. A file that is not a usable store is logged, renamed to
  // `<path>.corrupt-<UTC time>[-n]` and replaced by a fresh store.
  // Throws PrefsLockedError if another instance holds it, PrefsError on other failures.
  static std::unique_ptr<PlayerPrefs> open(const std::filesystem::path& path);
  // open(resolve_path(explicit_path)).
  static std::unique_ptr<PlayerPrefs> open_default(const std::filesystem::path& explicit_path = {});
  // Same API, no file: values live as long as the object.
  static std::unique_ptr<PlayerPrefs> open_in_memory();

  // The game's one shared store. If none was installed, an in-memory store is installed on first
  // use. The reference stays valid until the next install(); call current() at each use.
  static PlayerPrefs& current();
  // Makes `store` the current store and returns the previous one (null if there was none).
  // Passing null drops the current store (the next current() makes a fresh in-memory one).
  static std::unique_ptr<PlayerPrefs> install(std::unique_ptr<PlayerPrefs> store);
  // Counts every change to any store's values and every change of the current store: a
  // behaviour that keeps a value it reads every frame reads it again only when this moved.
  static std::uint64_t changes();

  ~PlayerPrefs();
  PlayerPrefs(const PlayerPrefs&) = delete;
  PlayerPrefs& operator=(const PlayerPrefs&) = delete;

  // A key that is absent or holds another type yields the default.
  std::int32_t get_int(std::string_view key, std::int32_t default_value = 0) const;
  float get_float(std::string_view key, float default_value = 0.0f) const;
  std::string get_string(std::string_view key, std::string_view default_value = {}) const;

  // Stores the value (replacing a value of any type) and commits it before returning. A failed
  // write is logged as an error and never thrown; the value is kept in memory for this run.
  void set_int(std::string_view key, std::int32_t value);
  void set_float(std::string_view key, float value);
  void set_string(std::string_view key, std::string_view value);

  bool has_key(std::string_view key) const;
  std::optional<PrefType> type_of(std::string_view key) const;
  void delete_key(std::string_view key);
  void delete_all();

  std::size_t size() const { return cache_.size(); }
  // The store file; empty for an in-memory store.
  const std::filesystem::path& path() const { return path_; }
  bool in_memory() const { return backend_ == nullptr; }

 private:
  class Backend;  // the SQLite file and its lock (src/backend.hpp)

  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
  };
  using Cache = std::unordered_map<std::string, Value, KeyHash, std::equal_to<>>;

  PlayerPrefs(std::filesystem::path path, std::unique_ptr<Backend> backend, Cache cache);
  const Value* find(std::string_view key) const;
  void set(std::string_view key, Value value);

  std::filesystem::path path_;
  std::unique_ptr<Backend> backend_;
  Cache cache_;
  bool write_failed_ = false;  // after a failed write, identical sets are retried, not skipped
};

// Installs a store for the lifetime of the guard and puts the previous one back (tests).
class ScopedPrefs {
 public:
  explicit ScopedPrefs(std::unique_ptr<PlayerPrefs> store = PlayerPrefs::open_in_memory())
      : previous_(PlayerPrefs::install(std::move(store))) {}
  ~ScopedPrefs() { PlayerPrefs::install(std::move(previous_)); }
  ScopedPrefs(const ScopedPrefs&) = delete;
  ScopedPrefs& operator=(const ScopedPrefs&) = delete;
  PlayerPrefs& prefs() { return PlayerPrefs::current(); }

 private:
  std::unique_ptr<PlayerPrefs> previous_;
};

}  // namespace eng
