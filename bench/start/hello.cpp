// The baseline of the process-start benchmark: a bare C++ program built like
// the game (same compiler, flags and standard library), printing one line.
#include <iostream>

int main() {
  std::cout << "hello\n";
  return 0;
}
