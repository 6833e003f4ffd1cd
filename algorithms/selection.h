// The checks subsystem makes of a selection of rules, as a plain function:
// the reduced model, or the report that subsystem prints. The MEX function
// prints the report in its own frame; the core API raises it as an Error.
#ifndef TSK_ALGORITHMS_SELECTION_H
#define TSK_ALGORITHMS_SELECTION_H

#include <cstddef>
#include <string>
#include <vector>

#include "../model/system.h"

// The most (output, rule) pairs a selection keeps: about the most rules that
// a FIS file within the 256 MiB the FIS reader reads can hold, even for a
// model of one input and one output (each kept rule takes some 100 bytes
// there). Longer lists are refused before the model is read.
constexpr std::size_t kMaxKeptRules = std::size_t{1} << 21;

// The rule-count report of subsystem, a printf format of two strings
// (E_NumberArgIn and U_SeeHelp); subsistema has a Spanish one.
inline constexpr char kRuleCountReport[] =
    "%s, %s\nAt least, 1 rule for each output is needed.\nCheck indices.";

// The rule-count report made with that format.
std::string rule_count_report(const char* format = kRuleCountReport);

struct SelectionCheck {
  bool accepted = false;
  std::string note;       // a line printed before the report ("" when none)
  std::string report;     // subsystem's report when refused, without its frame
  std::size_t count = 0;  // the pairs, when the shapes are accepted
};

// A 1-based number of a selection as a 0-based index, truncated toward zero
// (2.7 gives 1, 0.5 gives -1). NaN and values beyond int become -1, which no
// model has.
int selection_index(double value);

// The first check of subsystem's index lists: each holds elements, and the
// first of neither is NaN (later ones become invalid indices).
SelectionCheck check_selection_values(std::size_t output_count, double first_output,
                                      std::size_t rule_count, double first_rule);

// The shapes of the two index lists (rows by columns): the same, and a row or
// a column of at most kMaxKeptRules pairs.
SelectionCheck check_selection_shape(std::size_t output_rows, std::size_t output_columns,
                                     std::size_t rule_rows, std::size_t rule_columns);

// An index list of subsystem: its numbers, in column order, and its shape.
struct SelectionList {
  std::vector<double> values;
  std::size_t rows = 0, columns = 0;
};

// subsystem's checks of its two index lists, in its order: the values
// (check_selection_values), then the shapes (check_selection_shape).
SelectionCheck check_selection_lists(const SelectionList& outputs, const SelectionList& rules);

// What subsystem prints of a report, a printf format of two strings (the
// MEX function's source name and the report): the frame MATLAB showed an
// error of a MEX file in.
inline constexpr char kSelectionReportFrame[] = "??? Error using ==> %s\b\b\b\n%s\n\n";

// The report in that frame.
std::string printed_selection_report(const char* source, const std::string& report);

// Keeps rule rules[k] of output outputs[k] (0-based; as many rules as
// outputs), in that order, into reduced, whose ranges are System's defaults.
// The report, printed with report_format as its format, when an index
// names no rule or an output keeps none; reduced is then untouched.
SelectionCheck select_rules(System& source, const std::vector<int>& outputs,
                            const std::vector<int>& rules, System& reduced,
                            const char* report_format = kRuleCountReport);

#endif
