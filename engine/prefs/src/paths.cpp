// Store location, folder creation and moving a bad store aside.
#include "engine/prefs/src/backend.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <fmt/format.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace eng {

namespace {
const char* env(const char* name) {
  const char* v = std::getenv(name);
  return (v && *v) ? v : nullptr;
}

std::string home_dir() {
  if (const char* home = env("HOME")) return home;
  std::vector<char> buf(16384);
  passwd pw{};
  passwd* result = nullptr;
  if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &result) == 0 && result && result->pw_dir &&
      *result->pw_dir) {
    return result->pw_dir;
  }
  return {};
}

constexpr const char* kSiblings[] = {"-wal", "-shm", "-journal"};

fs::path with_suffix(const fs::path& p, std::string_view suffix) {
  fs::path r = p;
  r += std::string(suffix);
  return r;
}
}  // namespace

fs::path PlayerPrefs::resolve_path(const fs::path& explicit_path) {
  if (!explicit_path.empty()) return explicit_path;
  if (const char* p = env(kEnvVar)) return fs::path(p);
  // The XDG spec says relative values are invalid and must be ignored.
  if (const char* xdg = env("XDG_DATA_HOME"); xdg && fs::path(xdg).is_absolute()) {
    return fs::path(xdg) / kGameFolder / kFileName;
  }
  std::string home = home_dir();
  if (home.empty()) {
    throw PrefsError(fmt::format("preference store: no home directory (HOME unset); pass --prefs PATH or set {}", kEnvVar));
  }
  return fs::path(home) / ".local" / "share" / kGameFolder / kFileName;
}

namespace prefs_detail {

void sync_dir(const fs::path& dir) {
  int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

void create_folders(const fs::path& dir) {
  if (dir.empty()) return;
  std::error_code ec;
  if (fs::is_directory(dir, ec)) return;
  // Find the missing part of the chain, then create it top-down and sync each new entry.
  std::vector<fs::path> missing;
  for (fs::path p = dir; !p.empty() && !fs::exists(p, ec); p = p.parent_path()) {
    missing.push_back(p);
    if (p == p.parent_path()) break;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (!fs::create_directory(*it, ec) && ec) {
      throw PrefsError(fmt::format("preference store: cannot create folder {}: {}", it->string(), ec.message()));
    }
    sync_dir(it->parent_path());
  }
  if (!fs::is_directory(dir, ec)) {
    throw PrefsError(fmt::format("preference store: {} is not a folder", dir.string()));
  }
}

int rename_no_replace(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  int err = errno;
  if (err != EINVAL && err != ENOSYS) return err;
  // The filesystem has no RENAME_NOREPLACE: link() also refuses to replace.
  if (::link(from.c_str(), to.c_str()) == 0) {
    ::unlink(from.c_str());
    return 0;
  }
  err = errno;
  if (err == EEXIST) return err;
  // No hard links either (e.g. FAT): check, then rename. We hold the store's lock, so no other
  // instance of the game races us for the name.
  std::error_code ec;
  if (fs::exists(to, ec)) return EEXIST;
  if (::rename(from.c_str(), to.c_str()) == 0) return 0;
  return errno;
}

fs::path move_aside(const fs::path& path) {
  char stamp[32];
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &tm);
  const std::string base = path.string() + ".corrupt-" + stamp;

  std::error_code ec;
  for (int n = 0; n < 10000; ++n) {
    fs::path aside = n == 0 ? fs::path(base) : fs::path(fmt::format("{}-{}", base, n));
    bool taken = fs::exists(fs::symlink_status(aside, ec));
    for (const char* s : kSiblings) taken = taken || fs::exists(fs::symlink_status(with_suffix(aside, s), ec));
    if (taken) continue;
    int err = rename_no_replace(path, aside);
    if (err == EEXIST) continue;
    if (err != 0) {
      throw PrefsError(fmt::format("preference store: cannot move bad store {} aside to {}: {}", path.string(),
                                   aside.string(), std::strerror(err)));
    }
    // A leftover WAL or journal would be replayed into (or deleted by) the fresh store: move them
    // along with the file they belong to.
    for (const char* s : kSiblings) {
      fs::path from = with_suffix(path, s);
      if (!fs::exists(fs::symlink_status(from, ec))) continue;
      err = rename_no_replace(from, with_suffix(aside, s));
      if (err != 0) {
        throw PrefsError(fmt::format("preference store: cannot move {} aside: {}", from.string(), std::strerror(err)));
      }
    }
    sync_dir(path.parent_path());
    return aside;
  }
  throw PrefsError(fmt::format("preference store: no free name to move {} aside", path.string()));
}

}  // namespace prefs_detail
}  // namespace eng
