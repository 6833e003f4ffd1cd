// Files for tsk: model formats by name, temporary files, lines of text.
#ifndef TSK_CLI_FILES_H
#define TSK_CLI_FILES_H

#include <cstdio>
#include <string>

namespace cli {

enum class Format { None, Fis, Txt };

// The format a file name stands for: its last three characters, ignoring
// letter case, are fis or txt (the rule the model reader follows).
Format format_of(const std::string& path);

// A new, private folder in the system's temporary folder, removed with all it
// holds when the object goes. Files named inside it cannot be raced for.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  bool made() const { return !path_.empty(); }
  // The path of a file called name in the folder.
  std::string file(const std::string& name) const;

 private:
  std::string path_;
};

// Copies the file's bytes to standard output; false when it cannot be read
// or written out.
bool copy_to_stdout(const std::string& path);

// Reads the next line of file into line, without its line end; false at the
// end of the file (or on a read error: check std::ferror).
bool read_line(std::FILE* file, std::string& line);

}  // namespace cli

#endif
