// Keyboard keys: ids for hot paths, names for scenes, scripts and the log.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace eng {

// X(enumerator, "name"). Names follow the usual engine spelling: lower case,
// words separated by one space ("left shift", "page up"), digits "0".."9",
// keypad keys in brackets ("[0]", "[+]"), "enter" is the keypad enter key.
#define ENG_INPUT_KEYS(X)                                                                        \
  X(A, "a") X(B, "b") X(C, "c") X(D, "d") X(E, "e") X(F, "f") X(G, "g") X(H, "h") X(I, "i")     \
  X(J, "j") X(K, "k") X(L, "l") X(M, "m") X(N, "n") X(O, "o") X(P, "p") X(Q, "q") X(R, "r")     \
  X(S, "s") X(T, "t") X(U, "u") X(V, "v") X(W, "w") X(X, "x") X(Y, "y") X(Z, "z")               \
  X(Alpha0, "0") X(Alpha1, "1") X(Alpha2, "2") X(Alpha3, "3") X(Alpha4, "4") X(Alpha5, "5")     \
  X(Alpha6, "6") X(Alpha7, "7") X(Alpha8, "8") X(Alpha9, "9")                                   \
  X(Keypad0, "[0]") X(Keypad1, "[1]") X(Keypad2, "[2]") X(Keypad3, "[3]") X(Keypad4, "[4]")     \
  X(Keypad5, "[5]") X(Keypad6, "[6]") X(Keypad7, "[7]") X(Keypad8, "[8]") X(Keypad9, "[9]")     \
  X(KeypadPeriod, "[.]") X(KeypadDivide, "[/]") X(KeypadMultiply, "[*]") X(KeypadMinus, "[-]")  \
  X(KeypadPlus, "[+]") X(KeypadEquals, "[=]") X(KeypadEnter, "enter")                           \
  X(Up, "up") X(Down, "down") X(Left, "left") X(Right, "right")                                 \
  X(Insert, "insert") X(Delete, "delete") X(Home, "home") X(End, "end")                         \
  X(PageUp, "page up") X(PageDown, "page down")                                                 \
  X(F1, "f1") X(F2, "f2") X(F3, "f3") X(F4, "f4") X(F5, "f5") X(F6, "f6") X(F7, "f7")           \
  X(F8, "f8") X(F9, "f9") X(F10, "f10") X(F11, "f11") X(F12, "f12") X(F13, "f13")               \
  X(F14, "f14") X(F15, "f15")                                                                   \
  X(Space, "space") X(Return, "return") X(Escape, "escape") X(Backspace, "backspace")           \
  X(Tab, "tab") X(Clear, "clear") X(Pause, "pause")                                             \
  X(LeftShift, "left shift") X(RightShift, "right shift") X(LeftCtrl, "left ctrl")              \
  X(RightCtrl, "right ctrl") X(LeftAlt, "left alt") X(RightAlt, "right alt")                    \
  X(LeftCmd, "left cmd") X(RightCmd, "right cmd") X(AltGr, "alt gr")                            \
  X(CapsLock, "caps lock") X(NumLock, "numlock") X(ScrollLock, "scroll lock")                   \
  X(PrintScreen, "print screen") X(SysReq, "sys req") X(Break, "break") X(Menu, "menu")         \
  X(Help, "help")                                                                               \
  X(Quote, "'") X(Comma, ",") X(Minus, "-") X(Period, ".") X(Slash, "/") X(Semicolon, ";")      \
  X(Equals, "=") X(LeftBracket, "[") X(Backslash, "\\") X(RightBracket, "]") X(BackQuote, "`")

enum class Key : std::uint16_t {
  None = 0,
#define ENG_INPUT_KEY_ENUM(id, name) id,
  ENG_INPUT_KEYS(ENG_INPUT_KEY_ENUM)
#undef ENG_INPUT_KEY_ENUM
  Count_
};

inline constexpr std::size_t kKeyCount = static_cast<std::size_t>(Key::Count_);

inline constexpr std::size_t key_index(Key k) { return static_cast<std::size_t>(k); }

// The key with this name, or nothing. Matching ignores letter case and runs
// of spaces ("Left  Shift" is "left shift"); it never allocates.
std::optional<Key> key_from_name(std::string_view name);

// The canonical name ("left shift"); "none" for Key::None or an out-of-range id.
std::string_view key_name(Key key);

}  // namespace eng
