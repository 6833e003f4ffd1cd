// subsystem's checks of a selection of rules.
#include "selection.h"

#include <climits>
#include <cmath>
#include <cstdio>

#include "../model/constants.h"
#include "utilities.h"

namespace {

// The result keeps its defaults of accepted false and count 0, so a check can return it as it
// stands.
SelectionCheck refused(std::string report, std::string note = {}) {
  SelectionCheck check;
  check.report = std::move(report);
  check.note = std::move(note);
  return check;
}

}  // namespace

int selection_index(double value) {
  // The bounds lie one past int at each end, so the cast below is defined. The test is negated
  // because NaN fails both comparisons and must land here too.
  if (!(value > -2147483649.0 && value < 2147483648.0)) return -1;
  const long long truncated = static_cast<long long>(value);
  // The subtraction is done in long long: -2147483648 passes the range test, but its index would
  // fall one below INT_MIN, so it becomes -1.
  return truncated - 1 < INT_MIN ? -1 : static_cast<int>(truncated - 1);
}

SelectionCheck check_selection_values(std::size_t output_count, double first_output,
                                      std::size_t rule_count, double first_rule) {
  if (output_count == 0 || rule_count == 0 || std::isnan(first_output) || std::isnan(first_rule))
    return refused(E_ArgNoValid);
  SelectionCheck check;
  check.accepted = true;
  return check;
}

SelectionCheck check_selection_shape(std::size_t output_rows, std::size_t output_columns,
                                     std::size_t rule_rows, std::size_t rule_columns) {
  if (output_rows != rule_rows || output_columns != rule_columns)
    return refused(std::string(E_NumberArgIn) +
                   " The sizes of Outputs and Rules must be the same, " + U_SeeHelp);
  // A column counts its rows and a row its columns: 5x1 and 1x5 both give 5, and 1x1 gives 1. A
  // 2x3 block or an empty list gives 0, which is refused below.
  std::size_t count = output_columns == 1 ? output_rows : output_rows == 1 ? output_columns : 0;
  std::string note;
  // A list that is too long takes the same refusal as a bad shape, by way of count 0; the note is
  // what tells them apart.
  if (count > kMaxKeptRules) {
    note = std::string(O_PairLimit) + " " + std::to_string(kMaxKeptRules) + " " + O_RulesKept;
    count = 0;
  }
  if (count == 0) return refused(std::string(E_NumberArgIn) + ", " + U_SeeHelp, note);
  SelectionCheck check;
  check.accepted = true;
  check.count = count;
  return check;
}

SelectionCheck check_selection_lists(const SelectionList& outputs, const SelectionList& rules) {
  const auto first = [](const SelectionList& list) {
    return list.values.empty() ? 0.0 : list.values[0];
  };
  // An empty list passes 0.0 as its first value, which is harmless because its size of 0 already
  // refuses it.
  const SelectionCheck values = check_selection_values(outputs.values.size(), first(outputs),
                                                       rules.values.size(), first(rules));
  if (!values.accepted) return values;
  return check_selection_shape(outputs.rows, outputs.columns, rules.rows, rules.columns);
}

std::string printed_selection_report(const char* source, const std::string& report) {
  // This call only measures. A negative length, an encoding error, leaves the text empty.
  const int length = std::snprintf(nullptr, 0, kSelectionReportFrame, source, report.c_str());
  std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
  if (length > 0)
    std::snprintf(&text[0], text.size() + 1, kSelectionReportFrame, source, report.c_str());
  return text;
}

SelectionCheck select_rules(System& source, const std::vector<int>& outputs,
                            const std::vector<int>& rules, System& reduced,
                            const char* report_format) {
  SelectionCheck check;
  check.count = outputs.size();
  // The sizes are compared first because subSystem reads as many rules as outputs. It builds its
  // model apart and moves it into reduced as its last act, so a refusal leaves reduced alone.
  if (outputs.size() == rules.size() &&
      subSystem(source, reduced, static_cast<int>(outputs.size()), const_cast<int*>(outputs.data()),
                const_cast<int*>(rules.data())) == 0) {
    check.accepted = true;
    return check;
  }
  check.report = rule_count_report(report_format);
  return check;
}

std::string rule_count_report(const char* format) {
  char report[512];
  // A report longer than the buffer is cut at 511 characters, still terminated.
  std::snprintf(report, sizeof report, format, E_NumberArgIn, U_SeeHelp);
  return report;
}
