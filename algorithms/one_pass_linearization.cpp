// The closed-form linearization in one pass over each output's rules.
#include "one_pass_linearization.h"

#if defined(__clang__)
#pragma clang fp contract(off)
#elif defined(__GNUC__)
#pragma GCC optimize("fp-contract=off")
#elif defined(_MSC_VER)
#pragma fp_contract(off)
#endif

#include <vector>

#include "conjunction.h"
#include "inference.h"
#include "model_walk.h"
#include "one_pass_form.h"
#include "utilities.h"

using tskfuzzy::Conjunction;

int linearization_one_pass(System& model, double const* x, double const* u, double** A, double** B,
                           double* y0) {
  return linearize_system_one_pass(model, x, u, A, B, y0, Conjunction::Product);
}

// Fills row i of A and B from one call of the pass per output. An output's row is written even
// when an entry is too large; that only lowers the flag.
int linearize_system_one_pass(System const& model, double const* x, double const* u, double** A,
                              double** B, double* y0, Conjunction conjunction) {
  int const m = model.outputs();
  int const n = model.inputs();
  int const q = n - m;
  // With no outputs the test is skipped, since the loops over outputs then do nothing.
  if (m > 0 && (q < 0 || !evaluable(model))) return 0;

  // The point (state values, then external values) and the regressor 1, point.
  std::vector<double> z(n + 1);
  z[0] = 1.0;
  for (int t = 0; t < m; ++t) z[t + 1] = x[t];
  for (int l = 0; l < q; ++l) z[m + 1 + l] = u[l];

  int flag = 1;
  // Each rule's functions at the point, one rule at a time.
  std::vector<double> f(n), g(n), e(n);
  // Bytes rather than bool, because RuleFactors reads the marks through a plain pointer, which
  // std::vector<bool> cannot give.
  std::vector<unsigned char> tested(n);
  one_pass::OutputPass pass(n);
  for (int i = 0; i < m; ++i) {
    const Rule* rules = model.rules_of(i);
    pass.derivatives(
        model.rule_count(i), z.data(), conjunction,
        [&](std::size_t j) {
          // f, g and tested are overwritten at each call, so the returned pointers hold only until
          // the next rule is asked for; the pass finishes with one rule before it asks for
          // another.
          const Rule& rule = rules[j];
          inference::rule_factors(rule, n, z.data() + 1, f.data(), g.data());
          for (int k = 0; k < n; ++k) tested[k] = rule.function(k)->type() != NOMF;
          return one_pass::RuleFactors{f.data(), g.data(), tested.data(), rule.coefficients()};
        },
        e.data());
    for (int v = 0; v < n; ++v)
      if (flag == 1 && inference::is_too_large(e[v])) flag = 0;
    // e follows the order of the point: with n = 3 and m = 2, e[0] and e[1] go to A and e[2] to B.
    for (int l = 0; l < q; ++l) B[i][l] = e[m + l];
    for (int t = 0; t < m; ++t) A[i][t] = e[t];
  }

  if (y0 != nullptr && evaluate_system(z.data() + 1, y0, model, conjunction) != 1) flag = 0;
  return flag;
}
