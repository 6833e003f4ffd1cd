// Evaluation, firing degrees and linearization of a model under its
// conjunction (tskfuzzy::Conjunction): the product, as the declared
// operations of utilities.h take it and call these with, or the least of the
// degrees. Each does what its declared counterpart does, with the same
// arguments, results and refusals, and prints nothing; under the product the
// results are the declared operations' own, bit for bit.
//
// Under the least (Minimum), a rule's degree is, from 1.0 and in input order,
// NOMF skipped, d = (v < d || isnan(v)) ? v : d for each function's degree v.
// Its derivative is the slope of one input: the first tested input whose
// degree is the least (ties go to the lowest index, and a degree of 1.0 ties
// with the 1.0 the least starts from), or the first NaN; the other inputs
// contribute 0, and with no such input (every degree above 1.0) it is 0.
#ifndef TSK_ALGORITHMS_CONJUNCTION_H
#define TSK_ALGORITHMS_CONJUNCTION_H

#include "../model/conjunction.h"
#include "../model/system.h"

// As Evaluate(x, y, model).
int evaluate_system(const double* x, double* y, const System& model,
                    tskfuzzy::Conjunction conjunction);
// As Evaluate(x, y, first, second), each model under its own conjunction.
int evaluate_fed_system(const double* x, double* y, const System& first,
                        tskfuzzy::Conjunction first_conjunction, const System& second,
                        tskfuzzy::Conjunction second_conjunction);

// As activation: the degree of rule r of output o at the n values x and,
// when gradient is not null, its n partial derivatives. 0, or 1 with nothing
// stored for an invalid index or an empty slot (nothing printed).
int rule_activation(const System& model, int o, int r, const double* x, double* degree,
                    double* gradient, tskfuzzy::Conjunction conjunction);

// As linearization, linearization_one_pass and linearaprox.
int linearize_system(const System& model, const double* x, const double* u, double** A, double** B,
                     double* y0, tskfuzzy::Conjunction conjunction);
int linearize_system_one_pass(const System& model, const double* x, const double* u, double** A,
                              double** B, double* y0, tskfuzzy::Conjunction conjunction);
int linearize_by_differences(const System& model, const double* x, const double* u, double** A,
                             double** B, double h, double* y0, tskfuzzy::Conjunction conjunction);

#endif
