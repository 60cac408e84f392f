// What starting a C++ program costs: it does nothing.
#include <string>

int main(int argc, char**) {
  std::string nothing(static_cast<std::size_t>(argc), ' ');
  return nothing.size() > 1000 ? 1 : 0;
}
