// Sizes a model, fills its rules with membership functions of every type,
// copies it deeply and shows the bound-check lines.
#include <cstdio>

#include "model/system.h"

int main() {
  // Output 0 gets MF_TYPE_COUNT rules, so (r + i) % MF_TYPE_COUNT gives input 0 each type once
  // there.
  int rules[] = {MF_TYPE_COUNT, 2};
  System model(2, 2, rules);
  for (int o = 0; o < model.outputs(); ++o)
    for (int r = 0; r < model.rules(o); ++r) {
      Rule* rule = model.read_Rule(r, o);
      for (int i = 0; i < model.inputs(); ++i)
        rule->change_function(static_cast<TYPE_MF>((r + i) % MF_TYPE_COUNT), i);
      // The bound is inclusive: two inputs take three coefficients, 0.1, 0.2 and 0.3.
      for (int j = 0; j <= model.inputs(); ++j) rule->write_TSK(0.1 * (j + 1), j);
    }
  std::printf("complete: %d\n", model.test());

  System copy(model);
  copy.read_Rule(0, 0)->read_function(1)->edit(0, 42.0);
  std::printf("copy changed, source keeps %g\n", model.read_Rule(0, 0)->read_function(1)->read(0));

  for (int r = 0; r < model.rules(0); ++r) {
    Membership* mf = model.read_Rule(r, 0)->read_function(0);
    // A NOMF function prints 0 without a call to eval, while evalder is called for every type.
    std::printf("%-8s at 0.3: %.6f (slope %.6f)\n", MF_NAMES[mf->type()],
                mf->type() == NOMF ? 0.0 : mf->eval(0.3), mf->evalder(0.3));
  }

  // Inputs and outputs are numbered 0 and 1 here, so index 2 is one too far.
  model.in_min(2);
  model.out_max(2);
  model.rules(2);
  model.read_Rule(5, 1);
  model.read_Rule(0, 0)->read_TSK(3);
  model.read_Rule(0, 0)->read_function(0)->read(0);
  return 0;
}
