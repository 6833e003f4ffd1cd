// Numbers and rows as tsk prints them.
#ifndef TSK_CLI_OUTPUT_H
#define TSK_CLI_OUTPUT_H

#include <cstddef>
#include <string>
#include <vector>

namespace cli {

// The value with 17 significant digits, which reads back exactly; NaN as
// "nan", without the sign printf leaves to the platform.
std::string format_real(double value);

// The values joined by commas, and a line end, on standard output.
void print_row(const double* values, std::size_t count);

// The title on a line, then each row; a matrix without columns is its title alone.
void print_matrix(const char* title, const std::vector<std::vector<double>>& rows);

}  // namespace cli

#endif
