#include "number_text.h"

#include <cstdio>
#include <cstdlib>

int shortest_precision(double value) {
  // 17 significant digits read back every double; a lower precision can give
  // a longer text (1e+01 against 10), so every one is tried.
  char buffer[64];
  int best = 17;
  int shortest = 64;
  for (int p = 17; p >= 1; --p) {
    const int n = std::snprintf(buffer, sizeof buffer, "%.*g", p, value);
    if (n > 0 && n <= shortest && std::strtod(buffer, nullptr) == value) {
      shortest = n;
      best = p;
    }
  }
  return best;
}

std::string shortest_text(double value) {
  char buffer[64];
  const int n = std::snprintf(buffer, sizeof buffer, "%.*g", shortest_precision(value), value);
  return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}
