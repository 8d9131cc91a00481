// Engine log: info, warning and error lines routed to pluggable sinks.
#pragma once

#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class LogLevel { Info, Warning, Error };

const char* to_string(LogLevel level);

struct LogLine {
  LogLevel level;
  std::string text;
};

// A sink receives every line written to the log.
class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void write(LogLevel level, std::string_view text) = 0;
  // Whether it takes lines of this level: when no sink takes info lines,
  // Log::info does not even build them.
  virtual bool reads(LogLevel) const { return true; }
};

// Prints "[info] text" lines to stderr (or stdout for info when asked).
class PrintSink final : public LogSink {
 public:
  explicit PrintSink(bool info_to_stdout = false) : info_to_stdout_(info_to_stdout) {}
  void write(LogLevel level, std::string_view text) override;

 private:
  bool info_to_stdout_;
};

// Keeps every line in memory; tests read it back.
class CaptureSink final : public LogSink {
 public:
  void write(LogLevel level, std::string_view text) override;
  const std::vector<LogLine>& lines() const { return lines_; }
  std::size_t count(LogLevel level) const;
  // Number of lines containing `needle` (at any level).
  std::size_t count_containing(std::string_view needle) const;
  bool contains(std::string_view needle) const { return count_containing(needle) > 0; }
  void clear() { lines_.clear(); }

 private:
  std::vector<LogLine> lines_;
};

// The process-wide engine log. Sinks are not owned.
class Log {
 public:
  static void add_sink(LogSink* sink);
  static void remove_sink(LogSink* sink);
  static void write(LogLevel level, std::string_view text);
  static bool read(LogLevel level);  // by some sink
  // From now on, warnings and errors written while no sink is installed are
  // kept (the first kMaxKept of them, then a count of the rest) and handed to
  // the next sink added, before anything else. A program calls it first
  // thing, so that what goes wrong before its sink exists is still seen.
  static void keep_until_sink(bool on = true);
  static constexpr std::size_t kMaxKept = 100;

  template <typename... Args>
  static void info(fmt::format_string<Args...> f, Args&&... args) {
    if (read(LogLevel::Info)) write(LogLevel::Info, fmt::format(f, std::forward<Args>(args)...));
  }
  template <typename... Args>
  static void warning(fmt::format_string<Args...> f, Args&&... args) {
    write(LogLevel::Warning, fmt::format(f, std::forward<Args>(args)...));
  }
  template <typename... Args>
  static void error(fmt::format_string<Args...> f, Args&&... args) {
    write(LogLevel::Error, fmt::format(f, std::forward<Args>(args)...));
  }
};

// Adds a sink for the lifetime of the guard.
class ScopedLogSink {
 public:
  explicit ScopedLogSink(LogSink& sink) : sink_(&sink) { Log::add_sink(sink_); }
  ~ScopedLogSink() { Log::remove_sink(sink_); }
  ScopedLogSink(const ScopedLogSink&) = delete;
  ScopedLogSink& operator=(const ScopedLogSink&) = delete;

 private:
  LogSink* sink_;
};

}  // namespace eng
