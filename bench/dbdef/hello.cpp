// The floor of a program's first frame: a C++ program that prints one line.
#include <iostream>

int main() {
  std::cout << "Database Definition Screen" << std::endl;
  return 0;
}
