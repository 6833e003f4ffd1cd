// Extraction of a reduced model that keeps chosen rules of a source model.
#include <utility>
#include <vector>

#include "utilities.h"

int subSystem(System& source, System& result, int n, int* outputs, int* rules) {
  int const n_in = source.inputs();
  int const n_out = source.outputs();

  std::vector<int> count(n_out > 0 ? n_out : 0, 0);
  for (int k = 0; k < n; ++k) {
    int const o = outputs[k];
    if (o < 0 || o >= n_out) return 1;
    ++count[o];
  }
  for (int o = 0; o < n_out; ++o)
    if (count[o] == 0) return 1;

  System reduced(n_in, n_out, count.data());
  // From here count[o] is the next free rule slot of output o.
  for (int o = 0; o < n_out; ++o) count[o] = 0;
  for (int k = 0; k < n; ++k) {
    int const o = outputs[k];
    Rule* rule = source.read_Rule(rules[k], o);
    if (rule == nullptr) return 1;
    if (!reduced.write_Rule(*rule, count[o], o)) return 1;
    ++count[o];
  }
  result = std::move(reduced);
  return 0;
}
