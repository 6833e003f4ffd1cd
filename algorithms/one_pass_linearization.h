// The closed-form linearization in time linear in the rules: no pairs of rules.
//
// For output i, with firing degrees w_j, their sum S and the weighted means
// of the coefficients mean[c] = (sum of w_j a_j[c]) / S, the derivative with
// respect to input v (consequent position c_v) is
//
//   mean[c_v] + (sum over c of z_c sum_j (dw_j/dv) (a_j[c] - mean[c])) / S,
//
// z = (1, x, u) the regressor: linearization's double sum over pairs of
// rules rewritten with
//   sum_jk (dw_j/dv) w_k (a_j[c] - a_k[c]) = S sum_j (dw_j/dv) (a_j[c] - mean[c]).
// Two passes over each output's rules (degrees and means, then the spreads)
// cost O(rules * inputs^2) per output, O(rules * inputs) per entry, instead
// of O(rules^2 * inputs) per entry. The sums are compensated (Neumaier), and
// the means are taken out before the products, so the cancellation between
// S sum_j (dw_j/dv) a_j[c] and (sum_j dw_j/dv)(sum_k w_k a_k[c]) never happens.
//
// Drift from linearization, per entry: both compute the same number, each
// with its own rounding. With u = 2^-53, r rules on the output, n inputs and
//   M = (sum_j |a_j[c_v]| w_j) / S
//     + (sum_j |dw_j/dv| (Y_j + (sum_k w_k Y_k) / S)) / S,  Y_j = sum over c of |a_j[c] z_c|,
// first-order error analysis bounds linearization's error by
// (r^2 + 2n + 12) u M (its double sum is added in one accumulator) and this
// form's by (2n + 8) u M, so
//   |onePass - linearization| <= (r^2 + 4n + 20) u M.
// In practice the double sum's error grows like r u M, not r^2 u M, and
// this form stays within a few ulps of the exact value.
#ifndef TSK_ALGORITHMS_ONE_PASS_LINEARIZATION_H
#define TSK_ALGORITHMS_ONE_PASS_LINEARIZATION_H

#include "../model/system.h"

// As linearization (the arguments, what is written, the result flag, the
// refusals): A (m by m) and B (m by n-m) at state x and external u; y0,
// when not null, receives Evaluate's outputs at the point. 1, or 0 when an
// entry (or y0) is infinite or at least 2^53 in magnitude; 0 without writing
// anything for a model with fewer inputs than outputs or an empty slot.
// An output none of whose rules fires has derivatives 0.
int linearization_one_pass(System& model, double const* x, double const* u, double** A, double** B,
                           double* y0);

#endif
