// Private: the SQLite file behind a PlayerPrefs, with its lock.
#pragma once

#include "engine/prefs/prefs.hpp"

#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string_view>

namespace eng {

class PlayerPrefs::Backend {
 public:
  // Opens, validates and loads the store at `path` (absolute); moves a bad file aside.
  static std::unique_ptr<Backend> open(const std::filesystem::path& path, Cache& cache);
  ~Backend();
  Backend(const Backend&) = delete;
  Backend& operator=(const Backend&) = delete;

  // Each commits one autocommit transaction; false (logged) on failure.
  bool put(std::string_view key, const Value& value);
  bool erase(std::string_view key);
  bool erase_all();

 private:
  Backend(std::filesystem::path path, int lock_fd) : path_(std::move(path)), lock_fd_(lock_fd) {}
  void close_db();
  bool run(sqlite3_stmt* stmt, const char* what);

  std::filesystem::path path_;
  int lock_fd_ = -1;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* put_ = nullptr;
  sqlite3_stmt* erase_ = nullptr;
  sqlite3_stmt* erase_all_ = nullptr;
};

// Filesystem helpers (src/paths.cpp).
namespace prefs_detail {
// Creates the missing folders of `dir` and fsyncs the entries made. Throws PrefsError.
void create_folders(const std::filesystem::path& dir);
// fsync of a directory, so that a new or renamed entry in it is durable. Best effort.
void sync_dir(const std::filesystem::path& dir);
// Renames `from` to `to`, failing with EEXIST instead of replacing `to`. Returns 0 or an errno.
int rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to);
// Moves `path` and its -wal, -shm and -journal siblings to a fresh `<path>.corrupt-<UTC>[-n]`
// name; nothing is deleted or overwritten. Returns the new name of `path`. Throws PrefsError.
std::filesystem::path move_aside(const std::filesystem::path& path);
}  // namespace prefs_detail

}  // namespace eng
