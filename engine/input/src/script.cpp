/*
 * Builds, reads and writes input scripts, in which an event pairs a trigger (a frame, a time, or a
 * delay after a control is shown) with an action. The builder calls set cursor_, and the events
 * they add take a copy of it. For text, parse_input_script goes line by line: Lexer splits the
 * line, parse_event makes the event, and the faults found are gathered into one ScriptError. The
 * writer emits the same grammar and quotes names that would not read back bare. Loading and saving
 * wrap these two with file checks.
 */
#include "engine/input/script.hpp"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <system_error>

namespace eng {

using Action = ScriptEvent::Action;

// ---------------------------------------------------------------------------
// Builder.

InputScript& InputScript::frame(std::uint64_t n) {
  // Stays in force until the next frame, at or after_shown call; events the builder adds in
  // between copy it.
  cursor_ = ScriptTrigger{ScriptTrigger::Kind::Frame, n, 0.0, {}};
  return *this;
}

InputScript& InputScript::at(double seconds) {
  cursor_ = ScriptTrigger{ScriptTrigger::Kind::Time, 0, seconds, {}};
  return *this;
}

InputScript& InputScript::after_shown(std::string_view target, double seconds) {
  cursor_ = ScriptTrigger{ScriptTrigger::Kind::Shown, 0, seconds, std::string(target)};
  return *this;
}

InputScript& InputScript::tap_target() {
  if (cursor_.kind != ScriptTrigger::Kind::Shown)
    throw std::invalid_argument("a tap without a position needs a control to wait on (after_shown)");
  // The zero position is not meant as a place: on_target marks the event, and the writer then
  // leaves the position out.
  point(Action::Tap, 0, 0.0f, 0.0f);
  events_.back().on_target = true;
  return *this;
}

Key InputScript::named_key(std::string_view name) {
  // Unlike Input::lookup_key, an unknown name throws here instead of reading as Key::None.
  if (auto k = key_from_name(name)) return *k;
  throw std::invalid_argument(fmt::format("no key named '{}'", name));
}

InputScript& InputScript::key(Action a, Key k) {
  ScriptEvent e;
  e.when = cursor_;
  e.action = a;
  e.key = k;
  events_.push_back(std::move(e));
  return *this;
}

InputScript& InputScript::named(Action a, std::string_view name, float value) {
  ScriptEvent e;
  e.when = cursor_;
  e.action = a;
  e.name = std::string(name);
  e.value = value;
  events_.push_back(std::move(e));
  return *this;
}

InputScript& InputScript::point(Action a, int index, float x, float y) {
  ScriptEvent e;
  e.when = cursor_;
  e.action = a;
  e.index = index;
  e.x = x;
  e.y = y;
  events_.push_back(std::move(e));
  return *this;
}

// ---------------------------------------------------------------------------
// Errors.

namespace {

std::string describe(const std::string& file, const std::vector<ScriptIssue>& issues) {
  std::string out;
  constexpr std::size_t kShown = 20;
  for (std::size_t i = 0; i < issues.size() && i < kShown; ++i) {
    if (i) out += '\n';
    if (issues[i].line > 0) out += fmt::format("{}:{}: {}", file, issues[i].line, issues[i].message);
    else out += fmt::format("{}: {}", file, issues[i].message);
  }
  if (issues.size() > kShown) out += fmt::format("\n{}: and {} more faults", file, issues.size() - kShown);
  return out;
}

}  // namespace

// The base class is initialised first, so describe reads file and issues before they are moved
// into the members.
ScriptError::ScriptError(std::string file, std::vector<ScriptIssue> issues)
    : std::runtime_error(describe(file, issues)), file_(std::move(file)), issues_(std::move(issues)) {}

// ---------------------------------------------------------------------------
// Parser.

namespace {

// Thrown by the lexer and the event parser without a line number; parse_input_script catches it
// and adds the number.
struct LineFault {
  std::string message;
};

// Script text as a fault message shows it: in quotes, bytes outside printable
// ASCII (a NUL, a terminal escape, a broken character) written as \xNN, and
// cut after 40 bytes, so a report is whole and safe to print.
std::string shown(std::string_view text) {
  constexpr std::size_t kShown = 40;
  std::string out = "'";
  for (std::size_t i = 0; i < text.size() && i < kShown; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7f) out += static_cast<char>(c);
    else out += fmt::format("\\x{:02X}", c);
  }
  out += '\'';
  if (text.size() > kShown) out += fmt::format(" (cut, {} bytes in all)", text.size());
  return out;
}

// A carriage return counts as blank, so lines ending in CR LF read like those ending in LF.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Reads one line's tokens. The comment (from a '#' outside quotes) is cut off first.
class Lexer {
 public:
  // Keeps a view into line, so the text must outlive the lexer and the words it returns. An
  // escaped character inside quotes is skipped, so in "a\" # b" # c the cut falls at the second #.
  explicit Lexer(std::string_view line) {
    bool quoted = false;
    std::size_t end = line.size();
    for (std::size_t i = 0; i < line.size(); ++i) {
      char c = line[i];
      if (quoted && c == '\\') {
        ++i;
      } else if (c == '"') {
        quoted = !quoted;
      } else if (c == '#' && !quoted) {
        end = i;
        break;
      }
    }
    text_ = line.substr(0, end);
  }

  bool at_end() {
    skip();
    return pos_ >= text_.size();
  }

  // The next run of non-blank characters; empty at the end of the line.
  std::string_view word() {
    skip();
    std::size_t start = pos_;
    while (pos_ < text_.size() && !is_blank(text_[pos_])) ++pos_;
    return text_.substr(start, pos_ - start);
  }

  // A word that must be there.
  std::string_view word(const char* what) {
    std::string_view w = word();
    if (w.empty()) throw LineFault{fmt::format("missing {}", what)};
    return w;
  }

  // A name that runs to the end of the line, or a quoted name.
  std::string rest_name(const char* what) {
    skip();
    if (pos_ < text_.size() && text_[pos_] == '"') {
      std::string name = quoted();
      // A quoted name must be the last thing on the line. Without quotes, inner blanks belong to
      // the name, as in key down left ctrl.
      expect_end();
      return name;
    }
    std::string_view rest = trimmed_rest();
    if (rest.empty()) throw LineFault{fmt::format("missing {}", what)};
    pos_ = text_.size();
    return std::string(rest);
  }

  // A name followed by one last word (the axis value): quoted, or everything
  // up to the last word.
  std::pair<std::string, std::string_view> name_and_last(const char* what, const char* last) {
    skip();
    if (pos_ < text_.size() && text_[pos_] == '"') {
      std::string name = quoted();
      return {std::move(name), word(last)};
    }
    std::string_view rest = trimmed_rest();
    if (rest.empty()) throw LineFault{fmt::format("missing {}", what)};
    // Walks back to the start of the last word. In "Mouse X 0.5" cut stops at 8, giving the tail
    // "0.5" and the name "Mouse X" once its trailing blank is removed. A single word leaves cut at
    // 0 and counts as a missing value.
    std::size_t cut = rest.size();
    while (cut > 0 && !is_blank(rest[cut - 1])) --cut;
    if (cut == 0) throw LineFault{fmt::format("missing {} after {} {}", last, what, shown(rest))};
    std::string_view tail = rest.substr(cut);
    std::string_view name = rest.substr(0, cut);
    while (!name.empty() && is_blank(name.back())) name.remove_suffix(1);
    pos_ = text_.size();
    return {std::string(name), tail};
  }

  // One name: a word, or a quoted name.
  std::string name(const char* what) {
    skip();
    if (pos_ < text_.size() && text_[pos_] == '"') return quoted();
    return std::string(word(what));
  }

  void expect_end() {
    std::string_view extra = word();
    if (!extra.empty()) throw LineFault{fmt::format("unexpected {} after the event", shown(extra))};
  }

 private:
  void skip() {
    while (pos_ < text_.size() && is_blank(text_[pos_])) ++pos_;
  }
  std::string_view trimmed_rest() {
    std::string_view rest = text_.substr(pos_);
    while (!rest.empty() && is_blank(rest.back())) rest.remove_suffix(1);
    return rest;
  }
  // Expects pos_ on the opening quote and leaves it after the closing one. The text is unescaped
  // into a new string, so the result is not a view as the words are.
  std::string quoted() {
    std::size_t start = pos_;
    ++pos_;  // opening quote
    std::string out;
    while (pos_ < text_.size()) {
      char c = text_[pos_++];
      if (c == '"') return out;
      if (c == '\\') {
        // A backslash as the last character has nothing to escape and ends in the unterminated
        // fault below.
        if (pos_ >= text_.size()) break;
        char n = text_[pos_++];
        if (n != '"' && n != '\\') throw LineFault{fmt::format("unknown escape {} in a quoted name", shown(std::string{'\\', n}))};
        c = n;
      }
      out += c;
    }
    throw LineFault{fmt::format("unterminated quoted name {}", shown(text_.substr(start)))};
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

template <typename F>
F to_float(std::string_view w, const char* what) {
  std::string_view digits = w;
  // from_chars rejects a leading plus sign, yet the delay of an after line is passed in with one.
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  F v{};
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
  if (ec == std::errc::result_out_of_range) throw LineFault{fmt::format("{} {} is out of range", what, shown(w))};
  // from_chars stops at the first character it cannot use, so the end test is what rejects "1.5x".
  // The isfinite test rejects "inf" and "nan", which from_chars accepts.
  if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty() || !std::isfinite(v))
    throw LineFault{fmt::format("expected a number for {}, got {}", what, shown(w))};
  return v;
}

template <typename I>
I to_int(std::string_view w, const char* what, I lo, I hi) {
  I v{};
  auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
  // On overflow from_chars still moves past the digits, so whole tells a number that is too big
  // from text such as "99999999999x", which gets the whole-number message.
  const bool whole = end == w.data() + w.size() && !w.empty();
  if (ec == std::errc::result_out_of_range && whole) {
    bool negative = w.front() == '-';
    if (negative && lo == 0) throw LineFault{fmt::format("{} {} is negative", what, shown(w))};
    if (!negative && hi == std::numeric_limits<I>::max()) throw LineFault{fmt::format("{} {} is too large", what, shown(w))};
    throw LineFault{fmt::format("{} {} is out of range ({} to {})", what, shown(w), lo, hi)};
  }
  if (ec != std::errc() || !whole) throw LineFault{fmt::format("expected a whole number for {}, got {}", what, shown(w))};
  // The bounds pick the wording: -3 as a finger id "is negative", while a screen width of 0 is
  // "out of range (1 to 65536)".
  if (v < lo && lo == 0) throw LineFault{fmt::format("{} {} is negative", what, shown(w))};
  if (v < lo || v > hi) throw LineFault{fmt::format("{} {} is out of range ({} to {})", what, shown(w), lo, hi)};
  return v;
}

float coordinate(Lexer& lx, const char* what) { return to_float<float>(lx.word(what), what); }

Key parse_key(Lexer& lx) {
  // The rest of the line is the name, so names with blanks need no quotes; key_from_name settles
  // case and repeated blanks.
  std::string name = lx.rest_name("the key name");
  if (auto k = key_from_name(name)) return *k;
  throw LineFault{fmt::format("unknown key name {}", shown(name))};
}

// Reads the trigger, then the event word, then its operands. Each event branch reads to the end of
// the line, so stray words are faults, and the first fault ends the line.
ScriptEvent parse_event(Lexer& lx) {
  ScriptEvent e;
  std::string_view trig = lx.word();
  if (trig == "frame") {
    e.when.kind = ScriptTrigger::Kind::Frame;
    e.when.frame = to_int<std::uint64_t>(lx.word("the frame number"), "frame number", 0,
                                         std::numeric_limits<std::uint64_t>::max());
  } else if (trig == "at") {
    e.when.kind = ScriptTrigger::Kind::Time;
    e.when.time = to_float<double>(lx.word("the time in seconds"), "the time");
    if (e.when.time < 0.0) throw LineFault{fmt::format("the time {} is negative", e.when.time)};
  } else if (trig == "when") {
    std::string_view verb = lx.word("'shown' after 'when'");
    if (verb != "shown") throw LineFault{fmt::format("expected 'shown' after 'when', got {}", shown(verb))};
    e.when.kind = ScriptTrigger::Kind::Shown;
    e.when.target = lx.name("the name of the control waited for");
  } else if (trig == "after") {
    e.when.kind = ScriptTrigger::Kind::Shown;
    e.when.target = lx.name("the name of the control waited for");
    std::string_view w = lx.word("the seconds after the control was shown (+S)");
    // The word is not empty here, since word with a description throws when nothing is left, so
    // front is valid.
    if (w.front() != '+')
      throw LineFault{fmt::format("expected +SECONDS after the control's name, got {}", shown(w))};
    e.when.time = to_float<double>(w, "the seconds after the control was shown");
    if (e.when.time < 0.0) throw LineFault{fmt::format("the time {} is negative", shown(w))};
  } else {
    throw LineFault{fmt::format(
        "expected 'frame N', 'at SECONDS', 'when shown NAME' or 'after NAME +SECONDS' at the start of the line, got {}",
        shown(trig))};
  }

  std::string_view kind = lx.word("the event (key, button, axis, pointer, tap, scroll, touch or screen)");
  if (kind == "key") {
    std::string_view verb = lx.word("'down', 'up' or 'tap' after 'key'");
    if (verb == "down") e.action = Action::KeyDown;
    else if (verb == "up") e.action = Action::KeyUp;
    else if (verb == "tap") e.action = Action::KeyTap;
    else throw LineFault{fmt::format("expected 'down', 'up' or 'tap' after 'key', got {}", shown(verb))};
    e.key = parse_key(lx);
    return e;
  }
  if (kind == "button") {
    std::string_view verb = lx.word("'press', 'release' or 'tap' after 'button'");
    if (verb == "press") e.action = Action::ButtonPress;
    else if (verb == "release") e.action = Action::ButtonRelease;
    else if (verb == "tap") e.action = Action::ButtonTap;
    else throw LineFault{fmt::format("expected 'press', 'release' or 'tap' after 'button', got {}", shown(verb))};
    e.name = lx.rest_name("the button name");
    return e;
  }
  if (kind == "axis") {
    e.action = Action::Axis;
    auto [name, value] = lx.name_and_last("the axis name", "the axis value");
    e.name = std::move(name);
    e.value = to_float<float>(value, "the axis value");
    // Catches extra words after the quoted form, as in axis "Steer" 1 2. Without quotes
    // name_and_last has already used up the line, so there 2 would be the value and "Steer 1" the
    // name.
    lx.expect_end();
    return e;
  }
  if (kind == "pointer") {
    std::string_view verb = lx.word("'down', 'up' or 'move' after 'pointer'");
    if (verb == "down") e.action = Action::PointerDown;
    else if (verb == "up") e.action = Action::PointerUp;
    else if (verb == "move") e.action = Action::PointerMove;
    else throw LineFault{fmt::format("expected 'down', 'up' or 'move' after 'pointer', got {}", shown(verb))};
    e.x = coordinate(lx, "the x position");
    e.y = coordinate(lx, "the y position");
    if (e.action != Action::PointerMove) {
      // The button is optional, and the writer leaves it out when it is 0.
      std::string_view b = lx.word();
      if (!b.empty()) e.index = to_int<int>(b, "pointer button", 0, Input::kPointerButtons - 1);
    }
    lx.expect_end();
    return e;
  }
  if (kind == "tap") {
    e.action = Action::Tap;
    // A bare tap means the control named by the trigger, so it needs a Shown trigger, the same
    // rule tap_target keeps.
    if (lx.at_end()) {
      if (e.when.kind != ScriptTrigger::Kind::Shown)
        throw LineFault{"missing the x position (a tap without a position is for 'when shown' and 'after' lines)"};
      e.on_target = true;
      return e;
    }
    e.x = coordinate(lx, "the x position");
    e.y = coordinate(lx, "the y position");
    lx.expect_end();
    return e;
  }
  if (kind == "scroll") {
    e.action = Action::Scroll;
    e.x = coordinate(lx, "the horizontal scroll");
    e.y = coordinate(lx, "the vertical scroll");
    lx.expect_end();
    return e;
  }
  if (kind == "touch") {
    std::string_view verb = lx.word("'begin', 'move', 'end' or 'cancel' after 'touch'");
    if (verb == "begin") e.action = Action::TouchBegin;
    else if (verb == "move") e.action = Action::TouchMove;
    else if (verb == "end") e.action = Action::TouchEnd;
    else if (verb == "cancel") e.action = Action::TouchCancel;
    else throw LineFault{fmt::format("expected 'begin', 'move', 'end' or 'cancel' after 'touch', got {}", shown(verb))};
    e.index = to_int<int>(lx.word("the finger id"), "finger id", 0, std::numeric_limits<int>::max());
    // An end or cancel takes no position, so numbers after the finger id are a fault.
    if (e.action == Action::TouchBegin || e.action == Action::TouchMove) {
      e.x = coordinate(lx, "the x position");
      e.y = coordinate(lx, "the y position");
    }
    lx.expect_end();
    return e;
  }
  if (kind == "screen") {
    e.action = Action::Screen;
    // Whole numbers up to 65536 are exact in a float, so the writer's cast back to int gives the
    // same size.
    constexpr int kMax = 1 << 16;
    e.x = static_cast<float>(to_int<int>(lx.word("the screen width"), "screen width", 1, kMax));
    e.y = static_cast<float>(to_int<int>(lx.word("the screen height"), "screen height", 1, kMax));
    lx.expect_end();
    return e;
  }
  throw LineFault{fmt::format(
      "unknown event {} (expected key, button, axis, pointer, tap, scroll, touch or screen)", shown(kind))};
}

}  // namespace

InputScript parse_input_script(std::string_view text, std::string_view file) {
  InputScript script;
  std::vector<ScriptIssue> issues;
  int line_no = 0;
  std::size_t pos = 0;
  // Text that ends in a newline gives one more, empty line, which at_end skips. Empty text takes
  // the loop once and yields an empty script.
  while (pos <= text.size()) {
    std::size_t nl = text.find('\n', pos);
    std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    // Blank and comment lines are counted too, so the number matches the one an editor shows.
    ++line_no;
    try {
      Lexer lx(line);
      if (!lx.at_end()) script.add(parse_event(lx));
    } catch (const LineFault& f) {
      // The faulty line adds nothing and parsing goes on, so one run reports the faults of several
      // lines.
      issues.push_back({line_no, f.message});
    }
    if (nl == std::string_view::npos) break;
    pos = nl + 1;
  }
  // One fault is enough to reject the script; a partial one is not returned.
  if (!issues.empty()) throw ScriptError(std::string(file), std::move(issues));
  return script;
}

InputScript load_input_script(const std::filesystem::path& path) {
  const std::string name = path.string();
  std::error_code ec;
  // The error_code overloads keep these checks from throwing filesystem_error, so a failure
  // reaches the caller as a ScriptError. The type is checked first because opening a directory as
  // a stream can succeed on some systems.
  if (!std::filesystem::is_regular_file(path, ec)) {
    const bool exists = std::filesystem::exists(path, ec);
    throw ScriptError(name, {{0, exists ? "not a regular file (an input script is a text file)" : "cannot open the input script"}});
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ScriptError(name, {{0, "cannot open the input script"}});
  // Checked before the buffer is allocated. If the size cannot be read, the limit itself sets the
  // buffer size, and the check after the read takes over.
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  const std::string too_large = fmt::format("the input script is larger than {} MiB", kMaxScriptBytes >> 20);
  if (!ec && size > kMaxScriptBytes) throw ScriptError(name, {{0, too_large}});
  // One byte more than the size on disk, to find a file that grew meanwhile.
  std::string text(static_cast<std::size_t>(ec ? kMaxScriptBytes : size) + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // Asking for one byte more than the file holds normally runs into the end of the file and sets
  // failbit, so only badbit is taken as an error; gcount gives the real length.
  if (in.bad()) throw ScriptError(name, {{0, "cannot read the input script"}});
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.size() > kMaxScriptBytes) throw ScriptError(name, {{0, too_large}});
  // With 100 bytes on disk the buffer holds 101; filling the last one shows that the file grew.
  if (!ec && text.size() > size) throw ScriptError(name, {{0, "the input script changed while it was read"}});
  return parse_input_script(text, name);
}

// ---------------------------------------------------------------------------
// Writer.

namespace {

// Names that read back the same without quotes.
bool bare_name_ok(std::string_view name) {
  if (name.empty() || is_blank(name.front()) || is_blank(name.back())) return false;
  char prev = 'x';
  for (char c : name) {
    // A # would begin a comment and a quote a quoted name. The cast keeps bytes from 0x80 up, as
    // in UTF-8 names, out of the control character test.
    if (c == '#' || c == '"' || c == '\t' || static_cast<unsigned char>(c) < 0x20) return false;
    if (c == ' ' && prev == ' ') return false;
    prev = c;
  }
  return true;
}

// Escapes the two characters that Lexer::quoted accepts after a backslash, so a"b is written as
// "a\"b".
void write_name(std::string& out, std::string_view name) {
  if (bare_name_ok(name)) {
    out += name;
    return;
  }
  out += '"';
  for (char c : name) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += '"';
}

// Shortest text that reads back as the same value.
std::string num(float v) { return fmt::format("{}", v); }
std::string num(double v) { return fmt::format("{}", v); }

}  // namespace

// Writes one line without its newline, in the form parse_event reads: trigger, event word,
// operands.
std::string write_input_event(const ScriptEvent& e) {
  std::string out;
  if (e.when.kind == ScriptTrigger::Kind::Frame) {
    out = fmt::format("frame {} ", e.when.frame);
  } else if (e.when.kind == ScriptTrigger::Kind::Time) {
    out = fmt::format("at {} ", num(e.when.time));
  } else {
    // A delay of 0 takes the when form, so a line read as after NAME +0 is written back as when
    // shown NAME.
    out = e.when.time == 0.0 ? "when shown " : "after ";
    // A control's name is one word on the line: one with a blank is quoted.
    if (e.when.target.find(' ') != std::string::npos && bare_name_ok(e.when.target)) {
      out += '"';
      out += e.when.target;
      out += '"';
    } else {
      write_name(out, e.when.target);
    }
    out += e.when.time == 0.0 ? " " : fmt::format(" +{} ", num(e.when.time));
  }
  auto point = [&](const char* head) { out += fmt::format("{}{} {}", head, num(e.x), num(e.y)); };
  switch (e.action) {
    case Action::KeyDown: out += "key down "; out += key_name(e.key); break;
    case Action::KeyUp: out += "key up "; out += key_name(e.key); break;
    case Action::KeyTap: out += "key tap "; out += key_name(e.key); break;
    case Action::ButtonPress: out += "button press "; write_name(out, e.name); break;
    case Action::ButtonRelease: out += "button release "; write_name(out, e.name); break;
    case Action::ButtonTap: out += "button tap "; write_name(out, e.name); break;
    case Action::Axis:
      out += "axis ";
      write_name(out, e.name);
      out += ' ';
      out += num(e.value);
      break;
    case Action::PointerDown:
    case Action::PointerUp:
      point(e.action == Action::PointerDown ? "pointer down " : "pointer up ");
      if (e.index != 0) out += fmt::format(" {}", e.index);
      break;
    case Action::PointerMove: point("pointer move "); break;
    case Action::Tap:
      if (e.on_target) out += "tap";
      else point("tap ");
      break;
    case Action::Scroll: point("scroll "); break;
    case Action::TouchBegin: out += fmt::format("touch begin {} {} {}", e.index, num(e.x), num(e.y)); break;
    case Action::TouchMove: out += fmt::format("touch move {} {} {}", e.index, num(e.x), num(e.y)); break;
    case Action::TouchEnd: out += fmt::format("touch end {}", e.index); break;
    case Action::TouchCancel: out += fmt::format("touch cancel {}", e.index); break;
    case Action::Screen:
      out += fmt::format("screen {} {}", static_cast<int>(e.x), static_cast<int>(e.y));
      break;
  }
  return out;
}

std::string write_input_script(const InputScript& script) {
  std::string out = "# input script: one event per line, 'frame N' or 'at SECONDS' first\n";
  for (const ScriptEvent& e : script.events()) {
    out += write_input_event(e);
    out += '\n';
  }
  return out;
}

void save_input_script(const InputScript& script, const std::filesystem::path& path) {
  // Opening truncates an existing file, so a failed write does not leave the old script in place.
  // Binary mode keeps the line ends as written.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw ScriptError(path.string(), {{0, "cannot open the input script for writing"}});
  out << write_input_script(script);
  // Pushes the buffered text out before the check; a failure while the stream is being destroyed
  // would go unnoticed.
  out.flush();
  if (!out) throw ScriptError(path.string(), {{0, "cannot write the input script"}});
}

}  // namespace eng
