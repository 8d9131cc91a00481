// PlayerPrefs: the cache, the typed get/set front, the current store.
#include "engine/prefs/prefs.hpp"

#include "engine/prefs/src/backend.hpp"

#include <fmt/format.h>

#include <cstring>

namespace fs = std::filesystem;

namespace eng {

// The base is built before path_, so the message reads the path before it is moved from.
PrefsLockedError::PrefsLockedError(fs::path path)
    : PrefsError(fmt::format("preference store {} is in use by another running instance of the game "
                             "(locked); close it or pass another path with --prefs",
                             path.string())),
      path_(std::move(path)) {}

namespace {
// Null until install() or current() fills it; being a function-local static, it is ready whenever
// it is first asked for.
std::unique_ptr<PlayerPrefs>& current_slot() {
  static std::unique_ptr<PlayerPrefs> slot;
  return slot;
}

std::uint64_t g_changes = 0;

bool same(const PlayerPrefs::Value& a, const PlayerPrefs::Value& b) {
  // Type counts as part of the value: int 1 and float 1 differ, so setting one over the other is
  // written.
  if (a.index() != b.index()) return false;
  if (a.index() == 1) {  // bitwise, so NaN matches NaN and -0 differs from +0
    const float x = std::get<1>(a), y = std::get<1>(b);
    return std::memcmp(&x, &y, sizeof x) == 0;
  }
  return a == b;
}
}  // namespace

PlayerPrefs::PlayerPrefs(fs::path path, std::unique_ptr<Backend> backend, Cache cache)
    : path_(std::move(path)), backend_(std::move(backend)), cache_(std::move(cache)) {}

// Defined here because destroying backend_ needs the complete Backend type, which the public
// header only declares.
PlayerPrefs::~PlayerPrefs() = default;

std::unique_ptr<PlayerPrefs> PlayerPrefs::open(const fs::path& path) {
  if (path.empty()) throw PrefsError("preference store: empty path");
  std::error_code ec;
  fs::path abs = fs::absolute(path, ec);
  if (ec) abs = path;
  // Resolve symlinks in the existing part, so that two spellings of one file share one lock.
  fs::path canon = fs::weakly_canonical(abs, ec);
  // If either path step fails, the best spelling so far is used and opening goes on.
  if (!ec) abs = canon;
  Cache cache;
  // Fills the cache, or throws before any store object exists.
  auto backend = Backend::open(abs, cache);
  return std::unique_ptr<PlayerPrefs>(new PlayerPrefs(abs, std::move(backend), std::move(cache)));
}

std::unique_ptr<PlayerPrefs> PlayerPrefs::open_default(const fs::path& explicit_path) {
  return open(resolve_path(explicit_path));
}

std::unique_ptr<PlayerPrefs> PlayerPrefs::open_in_memory() {
  return std::unique_ptr<PlayerPrefs>(new PlayerPrefs({}, nullptr, {}));
}

PlayerPrefs& PlayerPrefs::current() {
  auto& slot = current_slot();
  if (!slot) {
    slot = open_in_memory();
    // Readers that hold values from an earlier store must read again.
    ++g_changes;
  }
  return *slot;
}

std::uint64_t PlayerPrefs::changes() { return g_changes; }

// The previous store is handed back alive, so a file store keeps its lock until the caller
// destroys it.
std::unique_ptr<PlayerPrefs> PlayerPrefs::install(std::unique_ptr<PlayerPrefs> store) {
  auto& slot = current_slot();
  std::unique_ptr<PlayerPrefs> previous = std::move(slot);
  slot = std::move(store);
  ++g_changes;
  return previous;
}

// The pointer is valid until the key is erased; a later set changes the value it points to.
const PlayerPrefs::Value* PlayerPrefs::find(std::string_view key) const {
  auto it = cache_.find(key);
  return it == cache_.end() ? nullptr : &it->second;
}

std::int32_t PlayerPrefs::get_int(std::string_view key, std::int32_t default_value) const {
  const Value* v = find(key);
  // No conversion between types: a key holding float 2.0 yields the default here.
  const auto* i = v ? std::get_if<std::int32_t>(v) : nullptr;
  return i ? *i : default_value;
}

float PlayerPrefs::get_float(std::string_view key, float default_value) const {
  const Value* v = find(key);
  const auto* f = v ? std::get_if<float>(v) : nullptr;
  return f ? *f : default_value;
}

std::string PlayerPrefs::get_string(std::string_view key, std::string_view default_value) const {
  const Value* v = find(key);
  const auto* s = v ? std::get_if<std::string>(v) : nullptr;
  return s ? *s : std::string(default_value);
}

bool PlayerPrefs::has_key(std::string_view key) const { return find(key) != nullptr; }

std::optional<PrefType> PlayerPrefs::type_of(std::string_view key) const {
  const Value* v = find(key);
  if (!v) return std::nullopt;
  // Relies on PrefType listing its members in the order of Value's alternatives: int 0, float 1,
  // string 2.
  return static_cast<PrefType>(v->index());
}

// Writes the file first, then the cache, and updates the cache even if the write failed.
// write_failed_ is not cleared again, so after one failure each set goes to the file for the rest
// of the run.
void PlayerPrefs::set(std::string_view key, Value value) {
  auto it = cache_.find(key);
  // An identical value is already durable, unless some write failed earlier in this run.
  if (it != cache_.end() && !write_failed_ && same(it->second, value)) return;
  ++g_changes;
  // Must come before the moves below, which empty the value.
  if (backend_ && !backend_->put(key, value)) write_failed_ = true;
  if (it != cache_.end()) {
    it->second = std::move(value);
  } else {
    cache_.emplace(std::string(key), std::move(value));
  }
}

void PlayerPrefs::set_int(std::string_view key, std::int32_t value) { set(key, Value(std::in_place_index<0>, value)); }
void PlayerPrefs::set_float(std::string_view key, float value) { set(key, Value(std::in_place_index<1>, value)); }
void PlayerPrefs::set_string(std::string_view key, std::string_view value) {
  set(key, Value(std::in_place_index<2>, value));
}

void PlayerPrefs::delete_key(std::string_view key) {
  auto it = cache_.find(key);
  // After a failed write the file may still hold a key the cache has lost, for example when an
  // earlier erase failed, so the delete is sent again.
  if (it == cache_.end() && !write_failed_) return;
  ++g_changes;
  if (backend_ && !backend_->erase(key)) write_failed_ = true;
  if (it != cache_.end()) cache_.erase(it);
}

void PlayerPrefs::delete_all() {
  // Counts as a change even when the store was already empty.
  ++g_changes;
  if (backend_ && !backend_->erase_all()) write_failed_ = true;
  cache_.clear();
}

}  // namespace eng
