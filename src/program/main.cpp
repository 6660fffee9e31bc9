#include <cstdio>

int main() {
  std::puts("measdemo: the demonstration is not built yet.");
  return 0;
}
