// The SQLite file behind a PlayerPrefs: WAL, synchronous=FULL, exclusive locking, a sidecar flock.
#include "engine/prefs/src/backend.hpp"

#include "engine/core/log.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace eng {

namespace {

constexpr int kApplicationId = 0x4D475046;  // "MGPF"
constexpr int kSchemaVersion = 1;
constexpr const char* kCreateSql =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value) WITHOUT ROWID";
constexpr const char* kPutSql =
    "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value";

// A SQLite failure while opening; classified by its result code.
struct SqlFault {
  int code;
  std::string message;
};
// The file is readable but is not a usable store (wrong schema, failed integrity check).
struct BadStore {
  std::string message;
};

[[noreturn]] void fail(sqlite3* db, int rc, std::string_view what) {
  std::string msg = fmt::format("{}: {}", what, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
  throw SqlFault{rc, std::move(msg)};
}

void exec(sqlite3* db, const char* sql) {
  int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) fail(db, rc, sql);
}

// Runs `sql` and returns the rows as text columns.
std::vector<std::vector<std::string>> query(sqlite3* db, const char* sql) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  if (rc != SQLITE_OK) fail(db, rc, sql);
  std::vector<std::vector<std::string>> rows;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    auto& row = rows.emplace_back();
    for (int i = 0, n = sqlite3_column_count(stmt); i < n; ++i) {
      const unsigned char* t = sqlite3_column_text(stmt, i);
      row.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
    }
  }
  sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE) fail(db, rc, sql);
  return rows;
}

sqlite3_stmt* prepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
  if (rc != SQLITE_OK) fail(db, rc, sql);
  return stmt;
}

// Checks, before SQLite touches it, that an existing file looks like a SQLite database that is
// either empty or ours. SQLite itself would take a short file for an empty database and
// overwrite it.
void check_header(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return;  // absent (fresh store) or not a file (SQLite reports it)
  const auto size = fs::file_size(path, ec);
  if (ec || size == 0) return;  // an empty file is an empty database
  unsigned char header[100] = {};
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return;  // unreadable: let SQLite report it
  const std::size_t n = std::fread(header, 1, sizeof header, f);
  std::fclose(f);
  if (n < sizeof header || std::memcmp(header, "SQLite format 3", 16) != 0) {
    throw BadStore{"not a database (no SQLite header)"};
  }
  const auto be32 = [&](int at) {
    return static_cast<std::uint32_t>(header[at]) << 24 | static_cast<std::uint32_t>(header[at + 1]) << 16 |
           static_cast<std::uint32_t>(header[at + 2]) << 8 | header[at + 3];
  };
  const std::uint32_t app_id = be32(68);
  if (app_id != 0 && app_id != static_cast<std::uint32_t>(kApplicationId)) {
    throw BadStore{fmt::format("not a preference store (application_id {:#x}, expected {:#x})", app_id,
                               static_cast<unsigned>(kApplicationId))};
  }
}

// Checks, without writing, that the database is empty or has exactly our schema. True if empty.
bool check_schema(sqlite3* db) {
  const int app_id = std::stoi(query(db, "PRAGMA application_id").at(0).at(0));
  const int version = std::stoi(query(db, "PRAGMA user_version").at(0).at(0));
  const auto objects = query(db, "SELECT type, name FROM sqlite_schema");
  if (objects.empty() && app_id == 0 && version == 0) return true;
  if (app_id != kApplicationId) {
    throw BadStore{fmt::format("not a preference store (application_id {:#x}, expected {:#x})",
                               static_cast<unsigned>(app_id), static_cast<unsigned>(kApplicationId))};
  }
  if (version != kSchemaVersion) {
    throw BadStore{fmt::format("unknown schema version {} (expected {})", version, kSchemaVersion)};
  }
  if (objects.size() != 1 || objects[0][0] != "table" || objects[0][1] != "prefs") {
    throw BadStore{fmt::format("wrong schema: expected only the table prefs, found {} objects", objects.size())};
  }
  // cid, name, type, notnull, dflt_value, pk
  const auto cols = query(db, "PRAGMA table_info(prefs)");
  const bool ok = cols.size() == 3 && cols[0][1] == "key" && cols[0][5] == "1" && cols[1][1] == "type" &&
                  cols[1][5] == "0" && cols[2][1] == "value" && cols[2][5] == "0";
  if (!ok) throw BadStore{"wrong schema: table prefs must have the columns key (primary key), type, value"};
  return false;
}

void create_schema(sqlite3* db) {
  exec(db, "BEGIN IMMEDIATE");
  exec(db, kCreateSql);
  exec(db, fmt::format("PRAGMA application_id = {}", kApplicationId).c_str());
  exec(db, fmt::format("PRAGMA user_version = {}", kSchemaVersion).c_str());
  exec(db, "COMMIT");
}

std::string column_bytes(sqlite3_stmt* stmt, int i) {
  const void* b = sqlite3_column_blob(stmt, i);
  return b ? std::string(static_cast<const char*>(b), sqlite3_column_bytes(stmt, i)) : std::string();
}

// Fills `cache` (PlayerPrefs' private map type, deduced) from the table; rows with an unreadable
// value are skipped with a warning. A failing read throws, or with `salvage` ends the read and
// returns SQLite's message (empty when the whole table read).
template <typename Map>
std::string load(sqlite3* db, const fs::path& path, Map& cache, bool salvage = false) {
  sqlite3_stmt* stmt = nullptr;
  const char* sql = "SELECT key, type, value FROM prefs";
  int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  if (rc != SQLITE_OK) {
    if (salvage) return sqlite3_errmsg(db);
    fail(db, rc, sql);
  }
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    std::string key = column_bytes(stmt, 0);
    const unsigned char* t = sqlite3_column_text(stmt, 1);
    std::string type = t ? reinterpret_cast<const char*>(t) : "";
    const int vt = sqlite3_column_type(stmt, 2);
    PlayerPrefs::Value value;
    bool good = true;
    if (type == "int") {
      sqlite3_int64 v = sqlite3_column_int64(stmt, 2);
      good = vt == SQLITE_INTEGER && v >= INT32_MIN && v <= INT32_MAX;
      value = static_cast<std::int32_t>(v);
    } else if (type == "float") {
      // SQLite stores a NaN as NULL.
      good = vt == SQLITE_FLOAT || vt == SQLITE_INTEGER || vt == SQLITE_NULL;
      value = vt == SQLITE_NULL ? std::numeric_limits<float>::quiet_NaN()
                                : static_cast<float>(sqlite3_column_double(stmt, 2));
    } else if (type == "string") {
      good = vt == SQLITE_TEXT || vt == SQLITE_BLOB;
      value = column_bytes(stmt, 2);
    } else {
      good = false;
    }
    if (!good) {
      Log::warning("prefs: {}: skipping key \"{}\" with an unreadable value (type \"{}\")", path.string(), key, type);
      continue;
    }
    cache.insert_or_assign(std::move(key), std::move(value));
  }
  std::string rest = rc == SQLITE_DONE ? std::string() : std::string(sqlite3_errmsg(db));
  sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE && !salvage) fail(db, rc, sql);
  return rest;
}

// "file:" URI of a path, every byte outside a safe set percent-encoded.
std::string file_uri(const fs::path& path) {
  std::string uri = "file:";
  for (const unsigned char c : path.string()) {
    if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_') {
      uri += static_cast<char>(c);
    } else {
      uri += fmt::format("%{:02X}", c);
    }
  }
  return uri;
}

// Reads what still reads of a store that was moved aside: read-only and immutable (no lock, no
// WAL or journal touched), so the file stays as it was. Only a file that says it is a
// preference store is read. Returns why reading stopped early, or empty when the table read whole.
template <typename Map>
std::string salvage(const fs::path& aside, Map& cache) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2((file_uri(aside) + "?immutable=1").c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                           nullptr);
  std::string rest;
  if (rc != SQLITE_OK) {
    rest = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  } else {
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_exec(db, "PRAGMA trusted_schema = OFF", nullptr, nullptr, nullptr);
    sqlite3_stmt* stmt = nullptr;
    int app_id = 0;
    if (sqlite3_prepare_v2(db, "PRAGMA application_id", -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
      app_id = sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
    rest = app_id == kApplicationId ? load(db, aside, cache, true) : std::string("not a preference store");
  }
  sqlite3_close_v2(db);
  return rest;
}

bool is_bad_file(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}
bool is_busy(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

}  // namespace


std::unique_ptr<PlayerPrefs::Backend> PlayerPrefs::Backend::open(const fs::path& path, Cache& cache) {
  prefs_detail::create_folders(path.parent_path());
  // Only a regular file of bounded size is opened (a device or a folder is refused as it stands:
  // nothing is moved or written).
  std::error_code size_ec;
  if (fs::exists(path, size_ec) && !fs::is_regular_file(path, size_ec))
    throw PrefsError(fmt::format("preference store {}: not a regular file", path.string()));
  if (const auto size = fs::file_size(path, size_ec); !size_ec && size > kMaxStoreBytes)
    throw PrefsError(fmt::format("preference store {}: the file is larger than {} MiB; it is left as it is",
                                 path.string(), kMaxStoreBytes >> 20));

  // The lock: a sidecar file, flock'ed for the lifetime of the store. flock locks belong to the
  // open file description, so a second open in this process is refused too.
  fs::path lock_path = path;
  lock_path += ".lock";
  int fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    throw PrefsError(fmt::format("preference store {}: cannot open lock file {}: {}", path.string(),
                                 lock_path.string(), std::strerror(errno)));
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) throw PrefsLockedError(path);
    throw PrefsError(fmt::format("preference store {}: cannot lock {}: {}", path.string(), lock_path.string(),
                                 std::strerror(err)));
  }
  std::unique_ptr<Backend> b(new Backend(path, fd));
  Cache carried;  // what still read of a bad store, for the fresh one

  for (int attempt = 0;; ++attempt) {
    std::string fault;
    std::error_code ec;
    const bool existed = fs::exists(path, ec);
    std::vector<fs::path> new_siblings;  // made by SQLite during this attempt, not by the bad store
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
      fs::path p = path;
      p += suffix;
      if (!fs::exists(fs::symlink_status(p, ec))) new_siblings.push_back(p);
    }
    try {
      check_header(path);
      int rc = sqlite3_open_v2(path.c_str(), &b->db_,
                               SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE,
                               nullptr);
      if (rc != SQLITE_OK) fail(b->db_, rc, "open");
      if (!existed) prefs_detail::sync_dir(path.parent_path());
      sqlite3_extended_result_codes(b->db_, 1);
      sqlite3_db_config(b->db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
      // Until the file is known good, closing must not checkpoint a WAL into it: a bad file is
      // moved aside byte for byte.
      sqlite3_db_config(b->db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
      exec(b->db_, "PRAGMA trusted_schema = OFF");
      // Exclusive locking before WAL: SQLite then keeps the WAL index in heap memory (no -shm file)
      // and never releases its file locks, so no other program writes behind our cache.
      exec(b->db_, "PRAGMA locking_mode = EXCLUSIVE");
      // Validate with reads only.
      const auto check = query(b->db_, "PRAGMA quick_check");
      if (check.empty() || check[0][0] != "ok") {
        throw BadStore{"integrity check failed: " + (check.empty() ? std::string("no result") : check[0][0])};
      }
      const bool empty = check_schema(b->db_);
      const auto mode = query(b->db_, "PRAGMA journal_mode = WAL");
      if (mode.empty() || mode[0][0] != "wal") {
        Log::warning("prefs: {}: WAL mode unavailable (journal mode {}); sets stay durable", path.string(),
                     mode.empty() ? "?" : mode[0][0]);
      }
      // FULL: every commit fsyncs the WAL, so a set survives a power loss or OS crash right after
      // it returns, not only a crash of the game (NORMAL would only give the latter).
      exec(b->db_, "PRAGMA synchronous = FULL");
      // Each set appends one page to the WAL: checkpoint every 64 sets and trim the WAL to 256 KiB
      // afterwards, so the files stay small on a phone.
      exec(b->db_, "PRAGMA wal_autocheckpoint = 64");
      exec(b->db_, "PRAGMA journal_size_limit = 262144");
      if (empty) create_schema(b->db_);
      cache.clear();
      load(b->db_, path, cache);
      b->put_ = prepare(b->db_, kPutSql);
      b->erase_ = prepare(b->db_, "DELETE FROM prefs WHERE key = ?1");
      b->erase_all_ = prepare(b->db_, "DELETE FROM prefs");
      if (!carried.empty()) {
        exec(b->db_, "BEGIN");
        for (const auto& [key, value] : carried) b->put(key, value);
        exec(b->db_, "COMMIT");
        cache = std::move(carried);
      }
      sqlite3_db_config(b->db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
      Log::info("prefs: opened {} ({} keys)", path.string(), cache.size());
      return b;
    } catch (const SqlFault& f) {
      b->close_db();
      if (is_busy(f.code)) throw PrefsLockedError(path);
      if (!is_bad_file(f.code)) {
        throw PrefsError(fmt::format("preference store {}: {}", path.string(), f.message));
      }
      fault = f.message;
    } catch (const BadStore& f) {
      b->close_db();
      fault = f.message;
    } catch (...) {
      b->close_db();
      throw;
    }
    if (attempt > 0) {
      throw PrefsError(fmt::format("preference store {}: a fresh store is unusable too: {}", path.string(), fault));
    }
    for (const auto& p : new_siblings) {
      if (fs::is_regular_file(p, ec) && fs::file_size(p, ec) == 0) fs::remove(p, ec);
    }
    const fs::path aside = prefs_detail::move_aside(path);
    const std::string rest = salvage(aside, carried);
    std::vector<std::string_view> names;
    for (const auto& entry : carried) names.push_back(entry.first);
    std::sort(names.begin(), names.end());
    std::string keys;
    for (std::size_t i = 0; i < names.size() && i < 10; ++i) keys += fmt::format("{}\"{}\"", i ? ", " : "", names[i]);
    if (names.size() > 10) keys += fmt::format(" and {} more", names.size() - 10);
    Log::error("prefs: store {} is corrupt or not a preference store ({}); moved it aside to {} and starting a fresh "
               "store; {}",
               path.string(), fault, aside.string(),
               carried.empty() ? fmt::format("nothing in it could be read ({})", rest)
                               : fmt::format("carried over the {} keys that read cleanly ({}){}", carried.size(), keys,
                                             rest.empty() ? std::string() : fmt::format("; the rest could not be read ({})", rest)));
  }
}

PlayerPrefs::Backend::~Backend() {
  close_db();
  if (lock_fd_ >= 0) ::close(lock_fd_);  // releases the flock
}

void PlayerPrefs::Backend::close_db() {
  for (sqlite3_stmt** s : {&put_, &erase_, &erase_all_}) {
    sqlite3_finalize(*s);
    *s = nullptr;
  }
  if (db_) {
    sqlite3_close_v2(db_);  // checkpoints the WAL into the file
    db_ = nullptr;
  }
}

bool PlayerPrefs::Backend::run(sqlite3_stmt* stmt, const char* what) {
  const int rc = sqlite3_step(stmt);
  const bool ok = rc == SQLITE_DONE;
  if (!ok) Log::error("prefs: {}: {} failed: {}", path_.string(), what, sqlite3_errmsg(db_));
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  return ok;
}

bool PlayerPrefs::Backend::put(std::string_view key, const Value& value) {
  // A null pointer would bind NULL rather than an empty text.
  if (key.data() == nullptr) key = "";
  sqlite3_bind_text(put_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  switch (value.index()) {
    case 0:
      sqlite3_bind_text(put_, 2, "int", 3, SQLITE_STATIC);
      sqlite3_bind_int(put_, 3, std::get<0>(value));
      break;
    case 1:
      sqlite3_bind_text(put_, 2, "float", 5, SQLITE_STATIC);
      sqlite3_bind_double(put_, 3, std::get<1>(value));  // NaN is stored as NULL
      break;
    default: {
      const std::string& s = std::get<2>(value);
      sqlite3_bind_text(put_, 2, "string", 6, SQLITE_STATIC);
      sqlite3_bind_text(put_, 3, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
    }
  }
  return run(put_, "set");
}

bool PlayerPrefs::Backend::erase(std::string_view key) {
  if (key.data() == nullptr) key = "";
  sqlite3_bind_text(erase_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  return run(erase_, "delete_key");
}

bool PlayerPrefs::Backend::erase_all() { return run(erase_all_, "delete_all"); }

}  // namespace eng
