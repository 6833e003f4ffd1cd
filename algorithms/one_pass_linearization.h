// The closed-form linearization in time linear in the rules: no pairs of rules.
//
// For output i, with firing degrees w_j, their sum S, the weighted means
// of the coefficients mean[c] = (sum of w_j a_j[c]) / S, each rule's
// consequent y_j = sum over c of a_j[c] z_c at the regressor z = (1, x, u)
// and their weighted mean Y = (sum of w_j y_j) / S, the derivative with
// respect to input v (consequent position c_v) is
//
//   mean[c_v] + (sum_j (dw_j/dv) (y_j - Y)) / S,
//
// linearization's double sum over pairs of rules rewritten with
//   sum_jk (dw_j/dv) w_k (y_j - y_k) = S sum_j (dw_j/dv) (y_j - Y).
// Two passes over each output's rules (degrees, slopes, consequents and
// means, then the spreads) cost O(rules * inputs) per output. The sums are
// compensated, and the mean is taken out before the products, so the
// cancellation between S sum_j (dw_j/dv) y_j and (sum_j dw_j/dv)(sum_k w_k
// y_k) never happens. A rule with a function of value and slope 0 (and all
// its factors finite) has degree and slopes 0 and is passed over.
//
// Drift from linearization, per entry: both compute the same number, each
// with its own rounding. With u = 2^-53, r rules on the output, n inputs and
//   M = (sum_j |a_j[c_v]| w_j) / S
//     + (sum_j |dw_j/dv| (Y_j + (sum_k w_k Y_k) / S)) / S,  Y_j = sum over c of |a_j[c] z_c|,
// first-order error analysis bounds linearization's error by
// (r^2 + 2n + 12) u M (its double sum is added in one accumulator) and this
// form's by (2n + 10) u M (y_j and Y within (n + 1) u Y_j and (n + 4) u of
// their weighted magnitude, the slopes within n u, and a few roundings of
// the products, compensated sums and quotients), so
//   |onePass - linearization| <= (r^2 + 4n + 22) u M.
// In practice the double sum's error grows like r u M, not r^2 u M, and
// this form stays within a few ulps of the exact value.
//
// EvaluationPlan::linearize computes the same numbers from the plan's
// tables, each distinct function's value and slope once.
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
