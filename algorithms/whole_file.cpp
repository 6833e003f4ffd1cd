// The whole-file writer: a temporary beside the target, renamed over it.
#include "whole_file.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

#include "ascii.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace wholefile {
namespace {

#ifdef _WIN32
int platform_create_exclusive(char const* path) {
  return _open(path, _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY | _O_NOINHERIT,
               _S_IREAD | _S_IWRITE);
}
int platform_open_existing(char const* path) { return _open(path, _O_WRONLY | _O_BINARY); }
long platform_write(int fd, void const* data, std::size_t size) {
  return _write(fd, data, static_cast<unsigned>(size));
}
int platform_fsync(int fd) { return _commit(fd); }
// Windows keeps no permission bits beyond read-only, and the target is writable.
int platform_set_mode(int, unsigned) { return 0; }
int platform_close(int fd) { return _close(fd); }

int errno_of(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
      return EACCES;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EBUSY;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    default:
      return EIO;
  }
}

// MoveFileEx replaces the target in one step, as rename does on POSIX. A file
// another process holds open cannot be replaced there for a moment: such a
// refusal is tried again a few times.
int platform_rename(char const* from, char const* to) {
  for (int attempt = 0;; ++attempt) {
    if (MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
    DWORD error = GetLastError();
    bool busy = error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION ||
                error == ERROR_LOCK_VIOLATION;
    if (!busy || attempt == 50) {
      errno = errno_of(error);
      return -1;
    }
    Sleep(attempt < 10 ? 1 : 10);
  }
}
int platform_remove(char const* path) { return _unlink(path); }
#else
int platform_create_exclusive(char const* path) {
  return ::open(path, O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOCTTY, 0600);
}
int platform_open_existing(char const* path) {
  return ::open(path, O_WRONLY | O_CLOEXEC | O_NOCTTY);
}
long platform_write(int fd, void const* data, std::size_t size) {
  return static_cast<long>(::write(fd, data, size));
}
int platform_fsync(int fd) { return ::fsync(fd); }
int platform_set_mode(int fd, unsigned mode) { return ::fchmod(fd, static_cast<mode_t>(mode)); }
int platform_close(int fd) { return ::close(fd); }
int platform_rename(char const* from, char const* to) { return std::rename(from, to); }
int platform_remove(char const* path) { return ::unlink(path); }
#endif

SystemCalls const kPlatform = {
    platform_create_exclusive, platform_open_existing, platform_write,  platform_fsync,
    platform_set_mode,         platform_close,         platform_rename, platform_remove};
SystemCalls calls = kPlatform;

}  // namespace

SystemCalls& system_calls() { return calls; }
SystemCalls const& platform_calls() { return kPlatform; }

}  // namespace wholefile

namespace {

using wholefile::calls;

// --- Temporaries removed on a signal ---
// Each write under way holds a slot with its temporary's name; the signal
// handler removes the names of the slots that are full. A slot is taken
// (Free -> Filling), filled and then published (Full); the handler looks only
// at Full slots, so it never reads a name being written.
enum SlotState : int { kFree, kFilling, kFull };
constexpr int kSlots = 16;
constexpr std::size_t kSlotPath = 4096;
struct Slot {
  std::atomic<int> state{kFree};
  char path[kSlotPath];
};
Slot slots[kSlots];
std::atomic<bool> handlers_installed{false};

int take_slot(std::string const& path) {
  if (path.size() >= kSlotPath) return -1;
  for (int k = 0; k < kSlots; ++k) {
    int expected = kFree;
    if (slots[k].state.compare_exchange_strong(expected, kFilling)) {
      std::memcpy(slots[k].path, path.c_str(), path.size() + 1);
      slots[k].state.store(kFull);
      return k;
    }
  }
  return -1;  // more writes at once than slots: this one is not cleaned up on a signal
}

void free_slot(int k) {
  if (k >= 0) slots[k].state.store(kFree);
}

#ifndef _WIN32
extern "C" void remove_temporaries_and_end(int signal_number) {
  for (Slot& slot : slots)
    if (slot.state.load() == kFull) ::unlink(slot.path);
  struct sigaction fallback;
  std::memset(&fallback, 0, sizeof fallback);
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal_number, &fallback, nullptr);
  raise(signal_number);
}

// Holds SIGINT, SIGTERM and SIGHUP back while a temporary is made or renamed and its
// slot changed, so that no signal leaves a temporary that is in no slot.
class HeldSignals {
 public:
  HeldSignals() {
    if (!handlers_installed.load()) return;
    sigset_t held;
    sigemptyset(&held);
    sigaddset(&held, SIGINT);
    sigaddset(&held, SIGTERM);
    sigaddset(&held, SIGHUP);
    active_ = sigprocmask(SIG_BLOCK, &held, &previous_) == 0;
  }
  ~HeldSignals() {
    if (active_) sigprocmask(SIG_SETMASK, &previous_, nullptr);
  }
  HeldSignals(HeldSignals const&) = delete;
  HeldSignals& operator=(HeldSignals const&) = delete;

 private:
  sigset_t previous_;
  bool active_ = false;
};
#else
struct HeldSignals {
  HeldSignals() {}  // user-provided: a held object is not an unused variable
};
#endif

// --- Names ---

// The file a path names once every symbolic link at its end is followed; the
// path itself when it is no link. false for a loop of links.
bool follow_links(fs::path& path) {
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(path, ec))) return true;
    fs::path next = fs::read_symlink(path, ec);
    if (ec) return false;
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
  return false;
}

// A name that nothing predictable shares: a mix of the clock, the process,
// this call and a counter.
std::string random_suffix() {
  static std::atomic<std::uint64_t> counter{0};
  std::uint64_t x = static_cast<std::uint64_t>(
      std::chrono::high_resolution_clock::now().time_since_epoch().count());
  x ^= counter.fetch_add(1) * 0x9E3779B97F4A7C15ULL;
#ifdef _WIN32
  x ^= static_cast<std::uint64_t>(GetCurrentProcessId()) << 32;
#else
  x ^= static_cast<std::uint64_t>(::getpid()) << 32;
#endif
  x ^= reinterpret_cast<std::uintptr_t>(&x);
  // splitmix64's finaliser spreads every input bit over the result.
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  x ^= x >> 31;
  static char const kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string suffix;
  for (int k = 0; k < 8; ++k, x /= 36) suffix += kLetters[x % 36];
  return suffix;
}

// The temporary's name: beside the target, its file name cut so that the
// whole stays within the 255 bytes a file name may have.
std::string temporary_name(fs::path const& target) {
  std::string base = target.filename().string();
  if (base.size() > 200) base.resize(200);
  return (target.parent_path() / (base + "." + random_suffix() + ".tmp")).string();
}

#ifdef _WIN32
// CON, NUL, COM1 and the like name devices in every folder, with any extension.
bool is_device_name(fs::path const& path) {
  std::string stem = path.stem().string();
  for (char& c : stem) c = ascii_upper(c);
  if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL") return true;
  return stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0) &&
         stem[3] >= '1' && stem[3] <= '9';
}
#endif

// --- Writing ---

#ifdef _WIN32
// A text with CR LF line ends. Elsewhere a text's bytes are written as they
// are, without a copy: a model's text may be most of the memory in use.
std::string with_platform_line_ends(std::string const& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}
#endif

// Writes every byte, going on after a short write; the errno value of a
// failure, 0 when all went.
int write_all(int fd, char const* data, std::size_t size) {
  std::size_t done = 0;
  constexpr std::size_t kChunk = std::size_t{1} << 30;
  while (done < size) {
    std::size_t want = size - done < kChunk ? size - done : kChunk;
    errno = 0;
    long n = calls.write(fd, data + done, want);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno ? errno : EIO;
    if (n == 0) return ENOSPC;  // nothing written and no reason: the device is full
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

FileWrite failed(int error) {
  FileWrite result;
  result.error = error ? error : EIO;
  errno = result.error;
  return result;
}

// Writes the bytes to fd, in place (a device or a FIFO) or to the temporary:
// the errno value of a failure, 0 when all went.
using WriteBytes = std::function<int(int fd, bool in_place)>;

FileWrite write_in_place(fs::path const& target, WriteBytes const& write_bytes) {
  int fd = calls.open_existing(target.string().c_str());
  if (fd < 0) return failed(errno);
  int error = write_bytes(fd, true);
  if (calls.close(fd) != 0 && error == 0) error = errno ? errno : EIO;
  if (error) return failed(error);
  return FileWrite{true, 0};
}

#ifndef _WIN32
// The permission bits a new file gets: 0666 less the umask. Linux shows the
// umask in /proc; elsewhere it is read by setting it, which is brief.
unsigned new_file_mode() {
  unsigned mask = 022;
  bool known = false;
  if (UniqueFile status{std::fopen("/proc/self/status", "r")}) {
    char line[256];
    while (std::fgets(line, sizeof line, status.get()))
      if (std::strncmp(line, "Umask:", 6) == 0) {
        mask = static_cast<unsigned>(std::strtoul(line + 6, nullptr, 8));
        known = true;
        break;
      }
  }
  if (!known) {
    mode_t previous = ::umask(022);
    ::umask(previous);
    mask = previous;
  }
  return 0666u & ~mask;
}

void flush_folder(fs::path const& target) {
  fs::path folder = target.parent_path();
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_CLOEXEC | O_DIRECTORY);
  if (fd < 0) return;
  ::fsync(fd);  // durability of the rename only; the write itself is complete
  ::close(fd);
}
#endif

FileWrite replace_whole_file(char const* path, WriteBytes const& bytes) {
  if (!path || !*path) return failed(ENOENT);
  fs::path target(path);
  if (!follow_links(target)) return failed(ELOOP);

  // What is there now decides how it is replaced.
  [[maybe_unused]] bool exists = false;
  unsigned permissions = 0;
#ifdef _WIN32
  if (is_device_name(target)) return write_in_place(target, bytes);
  struct _stat64 info;
  if (_stat64(target.string().c_str(), &info) == 0) {
    exists = true;
    if (info.st_mode & _S_IFDIR) return failed(EISDIR);
    if (!(info.st_mode & _S_IFREG)) return write_in_place(target, bytes);
    if (_access(target.string().c_str(), 2) != 0) return failed(EACCES);
  } else if (errno != ENOENT) {
    return failed(errno);
  }
#else
  struct stat info;
  if (::stat(target.c_str(), &info) == 0) {
    exists = true;
    if (S_ISDIR(info.st_mode)) return failed(EISDIR);
    if (!S_ISREG(info.st_mode)) return write_in_place(target, bytes);
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return failed(errno);
    permissions = static_cast<unsigned>(info.st_mode) & 0777u;
  } else if (errno != ENOENT) {
    return failed(errno);
  }
  if (!exists) permissions = new_file_mode();
#endif

  // A new temporary under an unused name; a name taken by anyone (a file, a
  // link, a stale temporary of a killed writer) is passed over.
  std::string temporary;
  int fd = -1;
  int slot = -1;
  int error = 0;
  {
    HeldSignals held;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
      temporary = temporary_name(target);
      fd = calls.create_exclusive(temporary.c_str());
      if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return failed(errno);
    slot = take_slot(temporary);
  }

  error = bytes(fd, false);
  if (!error && calls.fsync(fd) != 0) error = errno ? errno : EIO;
#ifndef _WIN32
  // The owner too, where the caller may set it (root replacing a user's file).
  // Where the caller may not, the file stays the caller's.
  if (!error && exists && (info.st_uid != ::geteuid() || info.st_gid != ::getegid()))
    if (::fchown(fd, info.st_uid, info.st_gid) != 0) errno = 0;
#endif
  if (!error && calls.set_mode(fd, permissions) != 0) error = errno ? errno : EIO;
  if (calls.close(fd) != 0 && !error) error = errno ? errno : EIO;

  HeldSignals held;
  if (!error && calls.rename(temporary.c_str(), target.string().c_str()) != 0)
    error = errno ? errno : EIO;
  if (error) calls.remove(temporary.c_str());
  free_slot(slot);
  if (error) return failed(error);
#ifndef _WIN32
  flush_folder(target);
#endif
  return FileWrite{true, 0};
}

}  // namespace

FileWrite write_whole_file(char const* path, std::string const& text,
                           [[maybe_unused]] FileMode mode) {
#ifdef _WIN32
  std::string const converted =
      mode == FileMode::Text ? with_platform_line_ends(text) : std::string();
  std::string const& bytes = mode == FileMode::Text ? converted : text;
#else
  std::string const& bytes = text;  // LF line ends in every mode
#endif
  return replace_whole_file(
      path, [&bytes](int fd, bool) { return write_all(fd, bytes.data(), bytes.size()); });
}

FileWrite write_whole_file(char const* path, ProduceBytes const& produce,
                           [[maybe_unused]] FileMode mode) {
  return replace_whole_file(path, [&](int fd, bool in_place) {
    int error = 0;
    const WritePiece write = [&](char const* data, std::size_t size) {
#ifdef _WIN32
      if (mode == FileMode::Text) {
        std::string const piece = with_platform_line_ends(std::string(data, size));
        error = write_all(fd, piece.data(), piece.size());
        return error == 0;
      }
#endif
      error = write_all(fd, data, size);
      return error == 0;
    };
    const bool made = produce(write, in_place);
    return error ? error : made ? 0 : ECANCELED;
  });
}

void remove_temporaries_on_signals() {
#ifndef _WIN32
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = remove_temporaries_and_end;
  sigemptyset(&action.sa_mask);
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction previous;
    // A signal the caller's parent ignores (nohup, a background job) stays ignored.
    if (sigaction(signal_number, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
      continue;
    sigaction(signal_number, &action, nullptr);
  }
  handlers_installed.store(true);
#endif
}
