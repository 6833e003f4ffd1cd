#include <cstdio>

#include "algorithms/utilities.h"
int main() {
  System plant, reduced;
  if (!TXT2System("plant.txt", plant)) return 1;
  int outputs[] = {0, 1}, rules[] = {1, 0};  // 0-based: rule 2 of output 1, rule 1 of output 2
  if (subSystem(plant, reduced, 2, outputs, rules) != 0) return 1;
  double x[] = {0.2, 0.4}, full[2], kept[2];
  Evaluate(x, full, plant), Evaluate(x, kept, reduced);
  std::printf("full %.4f %.4f, reduced %.4f %.4f\n", full[0], full[1], kept[0], kept[1]);
}
