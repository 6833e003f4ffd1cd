// Files for tsk: model formats by name, lines of text.
#ifndef TSK_CLI_FILES_H
#define TSK_CLI_FILES_H

#include <cstdio>
#include <string>

namespace cli {

enum class Format { None, Fis, Txt };

// The format a file name stands for: its last three characters, ignoring
// letter case, are fis or txt (the rule the model reader follows).
Format format_of(const std::string& path);

// Reads the next line of file into line, without its line end; false at the
// end of the file (or on a read error: check std::ferror).
bool read_line(std::FILE* file, std::string& line);

}  // namespace cli

#endif
