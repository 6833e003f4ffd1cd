// Files for tsk: model formats by name, lines of text.
#ifndef TSK_CLI_FILES_H
#define TSK_CLI_FILES_H

#include <cstdio>
#include <string>

#include "algorithms/model_format.h"

namespace cli {

// The format a file name stands for, by the library's one rule.
using Format = ModelFormat;
inline Format format_of(const std::string& path) { return model_format(path); }

// Reads the next line of file into line, without its line end; false at the
// end of the file (or on a read error: check std::ferror).
bool read_line(std::FILE* file, std::string& line);

}  // namespace cli

#endif
