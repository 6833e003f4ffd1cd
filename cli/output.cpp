#include "cli/output.h"

#include <cmath>
#include <cstdio>

namespace cli {

std::string format_real(double value) {
  if (std::isnan(value)) return "nan";
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.17g", value);
  return buffer;
}

void print_row(const double* values, std::size_t count) {
  std::string line;
  for (std::size_t k = 0; k < count; ++k) {
    if (k > 0) line += ',';
    line += format_real(values[k]);
  }
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stdout);
}

void print_matrix(const char* title, const std::vector<std::vector<double>>& rows) {
  std::printf("%s\n", title);
  for (const std::vector<double>& row : rows)
    if (!row.empty()) print_row(row.data(), row.size());
}

}  // namespace cli
