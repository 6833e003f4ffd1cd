/*
 * Reads a text line byte by byte, counting an unterminated last line as one.
 */
#include "cli/files.h"

namespace cli {

bool read_line(std::FILE* file, std::string& line) {
  line.clear();
  int c;
  while ((c = std::getc(file)) != EOF) {
    if (c == '\n') return true;
    line += static_cast<char>(c);
  }
  return !line.empty();
}

}  // namespace cli
