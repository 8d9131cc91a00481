/*
 * Covers two ways out of the game: intents, which are recorded and logged, and web addresses,
 * which are checked and then handed to a launcher as a separate process. An address reaches the
 * launcher only after is_web_address() accepts it. Child processes are remembered by id and
 * collected on later launches and on destruction, so no call waits for one to finish.
 */
#include "engine/platform/share.hpp"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace eng {

Intent& Intent::put_extra(const std::string& key, std::string value) {
  for (auto& [k, v] : extras_)
    if (k == key) {
      v = std::move(value);
      return *this;
    }
  extras_.emplace_back(key, std::move(value));
  return *this;
}

const std::string& Intent::extra(std::string_view key) const {
  // Static, so the reference returned for a missing key stays valid after the call.
  static const std::string empty;
  for (const auto& [k, v] : extras_)
    if (k == key) return v;
  return empty;
}

bool Intent::has_extra(std::string_view key) const {
  for (const auto& [k, v] : extras_)
    if (k == key) return true;
  return false;
}

void Activity::start_activity(const Intent& intent) {
  // Stores a copy, so the caller may change or reuse its intent afterwards.
  started_.push_back(intent);
  Log::info("share: {} ({}) subject \"{}\" text \"{}\"", intent.action(), intent.type(),
            intent.extra(Intent::EXTRA_SUBJECT), intent.extra(Intent::EXTRA_TEXT));
}

// --- Processes ---------------------------------------------------------------------

SpawnLauncher::~SpawnLauncher() { reap(); }

void SpawnLauncher::reap() {
  for (auto it = children_.begin(); it != children_.end();) {
    int status = 0;
    // WNOHANG makes this return at once: 0 while the child runs, its id once it has ended, -1 on
    // an error. Both of the last two drop the entry.
    const pid_t r = waitpid(*it, &status, WNOHANG);
    if (r == 0) ++it;                         // still running
    else it = children_.erase(it);            // done, or not ours any more
  }
}

bool SpawnLauncher::launch(const std::vector<std::string>& argv) {
  // Collecting here keeps ended children from piling up as zombies between launches.
  reap();
  if (argv.empty()) return false;
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  // The pointers borrow the strings in argv, which outlive the call. The cast only fits the
  // parameter type; posix_spawnp does not change the strings.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  // The argument array has to end with a null pointer.
  args.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
  // The error number is the return value, not errno. Success means the program was started; its
  // exit status is never looked at.
  if (rc != 0) {
    Log::warning("could not start {}: {}", argv[0], std::strerror(rc));
    return false;
  }
  children_.push_back(static_cast<int>(pid));
  return true;
}

// --- Addresses -------------------------------------------------------------------------

bool is_web_address(std::string_view url, std::string* why) {
  auto fail = [&](const char* reason) {
    if (why) *why = reason;
    return false;
  };
  std::string_view rest;
  // Compares without regard to case and sets rest to what follows the scheme, only on a match.
  auto starts = [&](std::string_view scheme) {
    if (url.size() < scheme.size()) return false;
    for (std::size_t i = 0; i < scheme.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
    rest = url.substr(scheme.size());
    return true;
  };
  if (!starts("https://") && !starts("http://")) return fail("only http and https addresses are opened");
  // The unsigned cast matters: as negative chars, bytes from 0x80 up would count as control
  // characters.
  for (char c : url)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return fail("the address holds spaces or control characters");
  // The host ends at the first slash, question mark or hash: "host/a?b" gives "host". With none of
  // them the whole rest is the host.
  const std::size_t host_end = rest.find_first_of("/?#");
  const std::string_view host = rest.substr(0, host_end);
  if (host.empty() || host.front() == '@' || host.front() == ':') return fail("the address has no host");
  if (url.front() == '-') return fail("the address starts with '-'");
  return true;
}

UrlOpener::UrlOpener(std::unique_ptr<ProcessLauncher> launcher)
    : launcher_(launcher ? std::move(launcher) : std::make_unique<SpawnLauncher>()) {}

bool UrlOpener::open_url(std::string_view url) {
  std::string why;
  if (!is_web_address(url, &why)) {
    Log::warning("open URL refused \"{}\": {}", url, why);
    return false;
  }
  // The address is one argument of its own, so characters such as & or ; have no shell meaning.
  return launcher_->launch({opener_, std::string(url)});
}

// --- Deployment settings -------------------------------------------------------------------

namespace {
std::string setting(const char* env, const char* fallback) {
  const char* v = std::getenv(env);
  // A variable that is set but empty counts as unset.
  return v && *v ? std::string(v) : std::string(fallback);
}
}  // namespace

std::string store_page_url() { return setting("MISSION_STORE_URL", kDefaultStorePageUrl); }
std::string store_id() { return setting("MISSION_STORE_ID", "com.example.mission"); }

}  // namespace eng
