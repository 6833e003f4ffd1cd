#include "cli/files.h"

#include "algorithms/ascii.h"

namespace cli {

namespace {

bool ends_in(const std::string& path, const char* extension) {
  if (path.size() < 3) return false;
  for (std::size_t k = 0; k < 3; ++k)
    if (ascii_lower(path[path.size() - 3 + k]) != extension[k]) return false;
  return true;
}

}  // namespace

Format format_of(const std::string& path) {
  if (ends_in(path, "fis")) return Format::Fis;
  if (ends_in(path, "txt")) return Format::Txt;
  return Format::None;
}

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
