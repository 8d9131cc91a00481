/*
 * Sends log lines to the installed sinks, each of which says which levels it reads. While no sink
 * is installed, warnings and errors can be held back up to a limit and are replayed to the first
 * sink added. The sink list and the held lines are process-wide and created on first use.
 */
#include "engine/core/log.hpp"

#include <algorithm>
#include <cstdio>

namespace eng {

namespace {
// The list does not own its sinks: one must be removed before it is destroyed, since write calls
// through these pointers.
std::vector<LogSink*>& sinks() {
  static std::vector<LogSink*> s;
  return s;
}
// Lines kept while no sink is installed, once asked to.
struct Kept {
  // Stays on after a sink arrives, so keeping resumes if the last sink is removed.
  bool keeping = false;
  std::vector<LogLine> lines;
  std::size_t dropped = 0;
};
Kept& kept() {
  static Kept k;
  return k;
}
}  // namespace

const char* to_string(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "?";
}

void PrintSink::write(LogLevel level, std::string_view text) {
  std::FILE* out = (level == LogLevel::Info && info_to_stdout_) ? stdout : stderr;
  fmt::print(out, "[{}] {}\n", to_string(level), text);
}

void CaptureSink::write(LogLevel level, std::string_view text) {
  // The text is copied because a string_view does not keep its characters alive.
  lines_.push_back({level, std::string(text)});
}

std::size_t CaptureSink::count(LogLevel level) const {
  return static_cast<std::size_t>(
      std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) { return l.level == level; }));
}

// Counts lines, not occurrences; an empty needle matches every line.
std::size_t CaptureSink::count_containing(std::string_view needle) const {
  return static_cast<std::size_t>(std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) {
    return l.text.find(needle) != std::string::npos;
  }));
}

void Log::keep_until_sink(bool on) {
  Kept& k = kept();
  k.keeping = on;
  if (!on) {
    k.lines.clear();
    k.dropped = 0;
  }
}

void Log::add_sink(LogSink* sink) {
  sinks().push_back(sink);
  Kept& k = kept();
  if (k.lines.empty() && k.dropped == 0) return;
  std::vector<LogLine> lines;
  // Taking the lines out first means that a later sink does not get them again. Those the first
  // sink does not read are gone as well.
  lines.swap(k.lines);
  const std::size_t dropped = k.dropped;
  k.dropped = 0;
  for (const LogLine& line : lines)
    if (sink->reads(line.level)) sink->write(line.level, line.text);
  if (dropped > 0 && sink->reads(LogLevel::Warning))
    sink->write(LogLevel::Warning, fmt::format("{} more lines written before the log had a sink were not kept", dropped));
}

void Log::remove_sink(LogSink* sink) {
  auto& s = sinks();
  // Removes every entry of this sink, even if it was added more than once.
  s.erase(std::remove(s.begin(), s.end(), sink), s.end());
}

void Log::write(LogLevel level, std::string_view text) {
  // Info lines are not kept: without a sink they fall through to the empty loop below and vanish.
  if (Kept& k = kept(); k.keeping && sinks().empty() && level != LogLevel::Info) {
    if (k.lines.size() < kMaxKept) k.lines.push_back({level, std::string(text)});
    else ++k.dropped;
    return;
  }
  for (LogSink* sink : sinks())
    if (sink->reads(level)) sink->write(level, text);
}

// Tells whether some installed sink would take a line of this level; keeping lines does not count.
bool Log::read(LogLevel level) {
  for (const LogSink* sink : sinks())
    if (sink->reads(level)) return true;
  return false;
}

}  // namespace eng
