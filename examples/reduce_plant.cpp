#include <cstdio>
#include <vector>

#include "api/model.h"

int main() {
  try {
    std::vector<std::string> warnings;  // what the normalising import changed
    const tskfuzzy::Model plant = tskfuzzy::Model::read("plant.fis", &warnings);
    // 0-based: rule 2 of output 1 (rate), rule 1 of output 2 (valve)
    const tskfuzzy::Model reduced = plant.subsystem({{0, 1}, {1, 0}});
    const double x[] = {0.2, 0.4};
    double full[2], kept[2];
    plant.evaluate(x, full);
    reduced.evaluate(x, kept);
    std::printf("full %.4f %.4f, reduced %.4f %.4f\n", full[0], full[1], kept[0], kept[1]);
    const tskfuzzy::Variable& level = reduced.description().inputs[0];
    std::printf("%s [%g, %g]\n", level.name.c_str(), level.range.min, level.range.max);
    const tskfuzzy::Linearization l = plant.linearize(x, nullptr);
    std::printf("A = [%.4f %.4f; %.4f %.4f]\n", l.A[0], l.A[1], l.A[2], l.A[3]);
    reduced.subsystem({{0, 5}});  // output 2 keeps no rule, and rule 6 of output 1 is none
  } catch (const tskfuzzy::Error& e) {
    std::printf("refused: %s\n", e.what());
    return e.kind() == tskfuzzy::ErrorKind::Selection ? 0 : 1;
  }
}
