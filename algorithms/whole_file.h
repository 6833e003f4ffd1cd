// Whole files: the one writer of every file the system and its tools write,
// and the guard that closes a C stream.
#ifndef TSK_ALGORITHMS_WHOLE_FILE_H
#define TSK_ALGORITHMS_WHOLE_FILE_H

#include <cstddef>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

// Closes a C stream when it goes; for files read or written with stdio.
struct FileCloser {
  void operator()(std::FILE* file) const {
    if (file) std::fclose(file);
  }
};
using UniqueFile = std::unique_ptr<std::FILE, FileCloser>;

// Text: line ends as the platform writes them (CR LF on Windows); Binary:
// the bytes as they are.
enum class FileMode { Text, Binary };

// What write_whole_file did: written, or the errno value of the first step that
// failed (EACCES for a file the caller may not write, EEXIST when no unused
// temporary name was found).
struct FileWrite {
  bool written = false;
  int error = 0;
};

// Replaces the whole file at path with bytes, so that nobody ever sees a part
// of them or a mix with the previous content, and a failed write leaves the
// previous file as it was.
//
// The bytes go to a new temporary file beside the target, created exclusively
// (a name anyone has taken, a planted link among them, is never opened) with
// mode 0600, written, flushed to the disk, given the target's permission bits
// (or those a new file gets) and renamed over the target. A symbolic link is
// followed and the file it names replaced; the link stays. A target the
// caller may not write is refused. On every failure the temporary is removed
// and the target left alone; nothing is ever written in place, except to a
// device or a FIFO, which are written directly. After a failure errno holds
// the error too, for callers that only pass on a result of 0.
FileWrite write_whole_file(char const* path, std::string const& bytes, FileMode mode);

// Writes a piece of the bytes (data, size) after those before it; false
// when the write failed, and the rest should not be made.
using WritePiece = std::function<bool(char const* data, std::size_t size)>;
// Makes the bytes and hands them, in order, to write; false to give the write
// up. in_place is true for a device or a FIFO, which is written directly and
// keeps every piece written: a produce that may give up makes all of its
// bytes before it writes any there. It throws nothing.
using ProduceBytes = std::function<bool(WritePiece const& write, bool in_place)>;

// As above, for bytes made in pieces while they are written, so that they are
// never held whole: the same temporary and rename, produce called once when
// the temporary is open. A produce that gives up (error ECANCELED) or a piece
// that fails leaves the target as it was.
FileWrite write_whole_file(char const* path, ProduceBytes const& produce, FileMode mode);

// For tsk: on SIGINT, SIGTERM and SIGHUP, removes the temporaries that writes under
// way have made, then ends the process as the signal would have. A library
// loaded by a host installs no handlers; only a program calls this.
void remove_temporaries_on_signals();

// The system calls the writer makes, replaceable so that tests can make a
// chosen one fail (a short write, a full disk, a failing rename or fsync).
// Each returns what its POSIX namesake returns and sets errno.
namespace wholefile {
struct SystemCalls {
  int (*create_exclusive)(char const* path);  // open O_CREAT|O_EXCL|O_WRONLY, mode 0600
  int (*open_existing)(char const* path);     // open O_WRONLY, for a device or FIFO
  long (*write)(int fd, void const* data, std::size_t size);
  int (*fsync)(int fd);
  int (*set_mode)(int fd, unsigned mode);  // fchmod
  int (*close)(int fd);
  int (*rename)(char const* from, char const* to);
  int (*remove)(char const* path);
};
// The calls in use; a test may change entries and must put them back.
SystemCalls& system_calls();
// The platform's own calls.
SystemCalls const& platform_calls();
}  // namespace wholefile

#endif
