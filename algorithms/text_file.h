// Writing a whole text file so that a failed write does not cost the caller
// the file that was there before.
#ifndef TSK_ALGORITHMS_TEXT_FILE_H
#define TSK_ALGORITHMS_TEXT_FILE_H

#include <string>

// Writes text to the file at path in text mode. 1 when every byte was written
// and the file closed without error, 0 otherwise.
//
// A regular file, or a new one, is written to a temporary file beside it that
// is renamed over it only on success, so a failed write (full disk, I/O error)
// leaves the previous file as it was. A symbolic link is followed and the file
// it names replaced; the link stays. The replaced file keeps its permission
// bits; a file the caller may not write is not replaced. Anything else (a
// device, a FIFO, a dangling link), and a folder where no temporary file can be
// made, is written in place.
int writeTextFile(char const* path, std::string const& text);

#endif
