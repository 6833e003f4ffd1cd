// Operations on whole models: extraction, parameter vectors, evaluation,
// linearization, TXT model files and the rule listing.
#ifndef TSK_ALGORITHMS_UTILITIES_H
#define TSK_ALGORITHMS_UTILITIES_H

#include <string>

#include "../model/system.h"

// Reduced model of the rules named by n (output, rule) pairs of 0-based
// indices. 0 on success; 1 on failure, with result untouched.
int subSystem(System& source, System& result, int n, int* outputs, int* rules);

// Flat parameter vectors. Per-rule forms take the output index, then the rule index.
int NumbersOfAntecedentsData(System& model);
int NumbersOfAntecedentsData(System& model, int o, int r);
int NumbersOfConsequentsData(System& model);
int NumbersOfConsequentsData(System& model, int o, int r);
int getAntecedents(System& model, double* values);
int getAntecedents(System& model, double* values, int o, int r);
int setAntecedents(System& model, double const* values);
int setAntecedents(System& model, double const* values, int o, int r);
int getConsequents(System& model, double* values);
int getConsequents(System& model, double* values, int o, int r);
int setConsequents(System& model, double const* values);
int setConsequents(System& model, double const* values, int o, int r);

// Firing degree of rule r of output o at the n input values x (and its
// gradient, n values). 0 on success; 1, with nothing stored, for an invalid
// index (an invalid o also prints "Output limit exceeded."), a rule with an
// empty function slot, or a model with fewer inputs than outputs.
int activation(System& model, int o, int r, double* x, double* degree);
int activation(System& model, int o, int r, double* x, double* degree, double* gradient);

// Outputs of the model at its n input values (state inputs first).
// 1, or -1 when an output is infinite or at least 2^53 in magnitude (all
// outputs written either way). 0, with nothing written, when the model cannot
// be evaluated: fewer inputs than outputs, or an empty function slot.
int Evaluate(double const* x, double* y, System& model);
// Outputs of first fed by second at the m state values x; 0, with nothing
// written, when the models do not fit or either has an empty function slot.
int Evaluate(double const* x, double* y, System& first, System& second);

// A (m by m) and B (m by n-m) at state x and external u; y0 may be null.
// linearization: 1, or 0 when an entry (or y0) is infinite or at least 2^53 in
// magnitude. linearaprox: forward differences of step h; 1, or 0 when an
// evaluation fails. Both return 0 without writing anything for a model with
// fewer inputs than outputs or an empty function slot.
int linearization(System& model, double const* x, double const* u, double** A, double** B,
                  double* y0);
int linearaprox(System& model, double const* x, double const* u, double** A, double** B, double h,
                double* y0);

// TXT model files: 1 when written / read, 0 otherwise.
int System2TXT(System& model, char const* path);
int TXT2System(char const* path, System& model);

// Readable IF-THEN listing; names may be null for the default labels.
int printSystem(char const* path, System const& model, char const* const* input_names,
                char const* const* output_names, int precision);
// The same listing with each number in its shortest form that reads back exactly.
int print_system_shortest(char const* path, System const& model, char const* const* input_names,
                          char const* const* output_names);
// The listing into text (replaced) instead of a file: with the precision as
// printSystem takes it, or, for a precision of 0, with each number in its
// shortest exact form. 1 when every rule was listed.
int list_system_text(std::string& text, System const& model, char const* const* input_names,
                     char const* const* output_names, int precision);

#endif
