// The whole-file writer: failures at each system call, planted links,
// permissions, devices, a race of writers and readers, killed writers.
#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "algorithms/whole_file.h"
#include "txt_test_support.h"

namespace {

using namespace txt_test;
namespace fs = std::filesystem;
using wholefile::SystemCalls;

// Opens in binary, so on Windows a CR LF reaches the checks unchanged, unlike with read_file. A
// file that cannot be opened yields "", the same as an empty one. On a FIFO it blocks until a
// writer opens the other end and then reads until that end is closed, which the FIFO tests rely on
// in their reader threads.
std::string read_bytes(fs::path const& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// Puts the platform's calls back when a test ends, however it ends.
struct CallsRestored {
  // Assigns the whole table, so a test need not remember which calls it replaced.
  ~CallsRestored() { wholefile::system_calls() = wholefile::platform_calls(); }
};

// What the seam's replacements act on; one test at a time changes it.
struct Script {
  int fail_errno = 0;      // errno of the failing call
  long short_write = 0;    // when > 0, each write takes at most this many bytes
  long writes_before = 0;  // writes that succeed before write fails
  std::function<void(char const*)> before_create;  // runs before each exclusive create
  std::vector<std::string> created;                // every name the writer tried
};
// Global because the replacements below are free functions with the signatures of the system calls
// and have no other way to receive a test's settings.
Script script;

// The count is tested and lowered in one step: with writes_before = 3 the calls see 3, 2 and 1 and
// pass through, and the fourth sees 0 and fails. With the default 0 the first call fails.
long failing_write(int fd, void const* data, std::size_t size) {
  if (script.writes_before-- > 0) {
    // A short_write of 0 means no cap here, so the call takes the full size.
    std::size_t n = script.short_write > 0 && static_cast<std::size_t>(script.short_write) < size
                        ? static_cast<std::size_t>(script.short_write)
                        : size;
    return wholefile::platform_calls().write(fd, data, n);
  }
  errno = script.fail_errno;
  return -1;
}
// Unlike failing_write it has no special case for 0, so a test must set script.short_write above 0
// before installing it.
long short_write(int fd, void const* data, std::size_t size) {
  std::size_t n = static_cast<std::size_t>(script.short_write) < size
                      ? static_cast<std::size_t>(script.short_write)
                      : size;
  return wholefile::platform_calls().write(fd, data, n);
}
// Leaves errno untouched, so the caller gets no reason from the call itself.
long writes_nothing(int, void const*, std::size_t) { return 0; }
int failing_fd(int) {
  errno = script.fail_errno;
  return -1;
}
int failing_set_mode(int, unsigned) {
  errno = script.fail_errno;
  return -1;
}
// Closes the descriptor for real first, so that none leaks and the temporary can be removed on
// systems that refuse to delete an open file. errno is set last because the real close may change
// it.
int failing_close(int fd) {
  wholefile::platform_calls().close(fd);
  errno = script.fail_errno;
  return -1;
}
int failing_rename(char const*, char const*) {
  errno = script.fail_errno;
  return -1;
}
int failing_create(char const*) {
  errno = script.fail_errno;
  return -1;
}
// The order matters: the name is recorded, then the hook runs, then the real create. The hook can
// thus put something at exactly the name the writer is about to claim, which is how the link tests
// win the race each time.
int watched_create(char const* path) {
  script.created.push_back(path);
  if (script.before_create) script.before_create(path);
  return wholefile::platform_calls().create_exclusive(path);
}

class WholeFile : public TempFolder {
 protected:
  void SetUp() override {
    TempFolder::SetUp();
    // The script outlives a test, so counters, recorded names and a before_create hook that
    // captured the last fixture are dropped here.
    script = Script{};
  }
  FileWrite write(char const* name, std::string const& bytes, FileMode mode = FileMode::Binary) {
    return write_whole_file(path(name).c_str(), bytes, mode);
  }
  // Destroyed with the fixture, so the calls come back even when an ASSERT leaves the test body
  // early.
  CallsRestored restored_;
};

const std::string kOld = "previous content\n";
// 100005 bytes, far longer than kOld, so an overwritten, truncated or partly written target cannot
// pass for either version.
const std::string kNew = std::string(100000, 'n') + "\nend\n";

TEST_F(WholeFile, AFailureAtAnyStepLeavesThePreviousFileAndNoTemporary) {
  // Each case installs one failing call through change and names the errno that must come back.
  // The loop below runs it once with a target present and once without.
  struct Case {
    char const* why;
    std::function<void(SystemCalls&)> change;
    int error;
  } cases[] = {
      {"the folder allows no new file",
       [](SystemCalls& c) {
         script.fail_errno = EACCES;
         c.create_exclusive = failing_create;
       },
       EACCES},
      {"the disk is full at once",
       [](SystemCalls& c) {
         script.fail_errno = ENOSPC;
         c.write = failing_write;
       },
       ENOSPC},
      {"the disk fills after some short writes",
       [](SystemCalls& c) {
         script.fail_errno = ENOSPC;
         // Three writes of 4096 bytes put 12288 of the 100005 bytes on disk before the fourth
         // fails, so a partly filled temporary has to be cleaned up.
         script.short_write = 4096;
         script.writes_before = 3;
         c.write = failing_write;
       },
       ENOSPC},
      {"a write takes nothing and gives no reason",
       [](SystemCalls& c) { c.write = writes_nothing; }, ENOSPC},
      {"an I/O error",
       [](SystemCalls& c) {
         script.fail_errno = EIO;
         c.write = failing_write;
       },
       EIO},
      {"fsync fails",
       [](SystemCalls& c) {
         script.fail_errno = EIO;
         c.fsync = failing_fd;
       },
       EIO},
      {"the permission bits cannot be set",
       [](SystemCalls& c) {
         script.fail_errno = EPERM;
         c.set_mode = failing_set_mode;
       },
       EPERM},
      {"close reports a late write error",
       [](SystemCalls& c) {
         // All bytes have been accepted by this point, so the case shows that the result of close
         // is checked before the target is replaced.
         script.fail_errno = EIO;
         c.close = failing_close;
       },
       EIO},
      {"rename fails",
       [](SystemCalls& c) {
         script.fail_errno = EXDEV;
         c.rename = failing_rename;
       },
       EXDEV},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.why);
    for (bool exists : {true, false}) {
      std::error_code ec;
      fs::remove(path("out.fis"), ec);
      if (exists) write_file(path("out.fis"), kOld);
      // Must come before change, which fills in the script. Otherwise the short_write of 4096 and
      // the used-up counter of one case would leak into the next.
      script = Script{};
      c.change(wholefile::system_calls());
      // Cleared so that the errno check below cannot pass on a value left by an earlier case.
      errno = 0;
      const FileWrite result = write("out.fis", kNew);
      // Put back inside the loop, because the next case changes only one entry and would otherwise
      // fail on this case's call as well.
      wholefile::system_calls() = wholefile::platform_calls();
      EXPECT_FALSE(result.written);
      EXPECT_EQ(result.error, c.error);
      EXPECT_EQ(errno, c.error) << "errno tells a caller that passes on 0 only";
      if (exists) {
        EXPECT_EQ(read_bytes(path("out.fis")), kOld);
        EXPECT_EQ(folder_contents(), std::vector<std::string>{"out.fis"});
      } else {
        // With no earlier file, a failure must leave neither a temporary nor a partial out.fis.
        EXPECT_EQ(folder_contents(), std::vector<std::string>{});
      }
    }
  }
}

TEST_F(WholeFile, ShortWritesAreContinuedUntilEveryByteIsWritten) {
  // 100005 is 14286 times 7 plus 3, so it takes at least 14287 writes, the last of them shorter
  // than the cap.
  script.short_write = 7;
  wholefile::system_calls().write = short_write;
  write_file(path("out.fis"), kOld);
  ASSERT_TRUE(write("out.fis", kNew).written);
  EXPECT_EQ(read_bytes(path("out.fis")), kNew);
}

TEST_F(WholeFile, TextModeWritesThePlatformsLineEndsAndBinaryModeTheBytes) {
  ASSERT_TRUE(write("text.txt", "a\nb\n", FileMode::Text).written);
  // Holds both a bare LF and a CR LF, so a translation in either direction would show in the bytes
  // read back.
  ASSERT_TRUE(write("bytes.fis", "a\nb\r\n", FileMode::Binary).written);
#ifdef _WIN32
  EXPECT_EQ(read_bytes(path("text.txt")), "a\r\nb\r\n");
#else
  EXPECT_EQ(read_bytes(path("text.txt")), "a\nb\n");
#endif
  EXPECT_EQ(read_bytes(path("bytes.fis")), "a\nb\r\n");
}

TEST_F(WholeFile, RefusesWhatIsNoFileToWrite) {
  fs::create_directory(path("folder"));
  struct Case {
    char const* why;
    std::string path;
    int error;
  } cases[] = {
      {"a folder", path("folder"), EISDIR},
      {"a missing folder", path("missing/out.fis"), ENOENT},
      {"an empty name", "", ENOENT},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.why);
    // Calls the function directly rather than the fixture's write, which would join the empty name
    // to the test folder and so test a folder instead.
    const FileWrite result = write_whole_file(c.path.c_str(), kNew, FileMode::Binary);
    EXPECT_FALSE(result.written);
    EXPECT_EQ(result.error, c.error);
  }
  // For a null path only the refusal is checked, not an error number.
  EXPECT_FALSE(write_whole_file(nullptr, kNew, FileMode::Binary).written);
  // Also shows that the missing folder was not created on the way.
  EXPECT_EQ(folder_contents(), std::vector<std::string>{"folder"});
}

// ---- links ----

bool make_link(fs::path const& to, fs::path const& at) {
  std::error_code ec;
  fs::create_symlink(to, at, ec);
  return !ec;
}

TEST_F(WholeFile, ALinkPlantedAtEveryNameItTriesIsNeverWrittenThrough) {
  write_file(path("victim"), "victim's content");
  write_file(path("out.fis"), kOld);
  // A trial link: without this check, a system that has no symbolic links would let the hook fail
  // silently and the write succeed.
  if (!make_link(path("victim"), path("probe"))) GTEST_SKIP() << "no symbolic links here";
  fs::remove(path("probe"));
  // Another user who may write the folder wins every race for the name.
  script.before_create = [&](char const* name) { make_link(path("victim"), name); };
  wholefile::system_calls().create_exclusive = watched_create;
  const FileWrite result = write("out.fis", kNew);
  EXPECT_FALSE(result.written);
  // EEXIST is the error of the exclusive create, and getting it back shows that the writer stops
  // after a limited number of names instead of trying forever.
  EXPECT_EQ(result.error, EEXIST);
  EXPECT_EQ(read_bytes(path("victim")), "victim's content");
  EXPECT_EQ(read_bytes(path("out.fis")), kOld);
  EXPECT_FALSE(fs::is_symlink(path("out.fis")));
  // An empty list would let the loop below pass without checking a single name.
  ASSERT_FALSE(script.created.empty());
  for (std::string const& name : script.created) {
    // The temporary has to be next to the target, since a rename replaces a file in one step only
    // within one file system.
    EXPECT_EQ(fs::path(name).parent_path(), fs::path(path("out.fis")).parent_path());
    EXPECT_TRUE(fs::is_symlink(name)) << "only the planted links are there: " << name;
  }
}

TEST_F(WholeFile, LinksPlantedAtTheFirstNamesAndTheOldNamesArePassedOver) {
  write_file(path("victim"), "victim's content");
  write_file(path("out.fis"), kOld);
  if (!make_link(path("victim"), path("out.fis.writefis~"))) GTEST_SKIP() << "no symbolic links";
  for (int k = 0; k < 20; ++k)
    make_link(path("victim"), folder_ / ("out.fis.tmp" + std::to_string(100000 + k)));
  int planted = 0;
  script.before_create = [&](char const* name) {
    // Calls 0 to 4 plant a link and lose the name; the sixth finds its name free. That gives the 6
    // recorded names expected below, and a clash with one of the links made beforehand would add a
    // seventh.
    if (planted++ < 5) make_link(path("victim"), name);
  };
  wholefile::system_calls().create_exclusive = watched_create;
  ASSERT_TRUE(write("out.fis", kNew).written);
  EXPECT_EQ(script.created.size(), 6u);
  EXPECT_EQ(read_bytes(path("victim")), "victim's content");
  EXPECT_EQ(read_bytes(path("out.fis")), kNew);
  EXPECT_FALSE(fs::is_symlink(path("out.fis")));
}

TEST_F(WholeFile, ALinkAtTheTargetIsFollowedAndStays) {
  fs::create_directory(path("real"));
  write_file(path("real/model.txt"), kOld);
  // Relative targets here, so the writer must resolve each one from the link's own folder and not
  // from the working directory.
  if (!make_link("real/model.txt", path("link.txt"))) GTEST_SKIP() << "no symbolic links";
  make_link("link.txt", path("link_to_link.txt"));
  // real/new.txt does not exist yet, so following this link has to end in creating a file.
  make_link("real/new.txt", path("dangling.txt"));
  // The two links name each other, so following them has no end and must be given up with ELOOP.
  make_link("loop_b.txt", path("loop_a.txt"));
  make_link("loop_a.txt", path("loop_b.txt"));

  ASSERT_TRUE(write("link_to_link.txt", kNew).written);
  EXPECT_EQ(read_bytes(path("real/model.txt")), kNew);
  // A rename onto the link's own name would have put a regular file in its place, so the links are
  // checked as well as the content.
  EXPECT_TRUE(fs::is_symlink(path("link.txt")));
  EXPECT_TRUE(fs::is_symlink(path("link_to_link.txt")));

  ASSERT_TRUE(write("dangling.txt", "made\n").written) << "the file it names is made";
  EXPECT_TRUE(fs::is_symlink(path("dangling.txt")));
  EXPECT_EQ(read_bytes(path("real/new.txt")), "made\n");

  const FileWrite loop = write("loop_a.txt", kNew);
  EXPECT_FALSE(loop.written);
  EXPECT_EQ(loop.error, ELOOP);
  EXPECT_EQ(folder_contents(),
            (std::vector<std::string>{"dangling.txt", "link.txt", "link_to_link.txt", "loop_a.txt",
                                      "loop_b.txt", "real"}));
}

// ---- permissions ----

#ifndef _WIN32
// Runs check in a child process as a user who owns nothing here (when the
// tests run as root, who may write anything); its result is the child's.
bool as_other_user(std::function<bool()> const& check) {
  pid_t child = fork();
  if (child == 0) {
    // The group is dropped first, because after setuid the process no longer has the right to
    // change it. Exit status 2 makes a failed drop count as false, so check is not run with root's
    // rights.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
    // _exit skips the exit handlers and buffered output inherited from the test process, which
    // would otherwise run or appear twice.
    _exit(check() ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Masks out the file type and keeps the permission, set-id and sticky bits. It gives 0 when stat
// fails, which matches none of the modes expected here.
mode_t mode_of(std::string const& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}
#endif

TEST_F(WholeFile, KeepsThePermissionBitsAndGivesANewFileTheUsual) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no permission bits beyond read-only";
#else
  for (mode_t mode : {0600, 0640, 0755, 0604}) {
    SCOPED_TRACE(mode);
    write_file(path("out.fis"), kOld);
    // Set explicitly, since the bits of a newly made file depend on the umask.
    chmod(path("out.fis").c_str(), mode);
    ASSERT_TRUE(write("out.fis", kNew).written);
    EXPECT_EQ(mode_of(path("out.fis")), mode);
  }
  for (mode_t mask : {022, 077, 002}) {
    SCOPED_TRACE(mask);
    std::error_code ec;
    // Each mask needs a file that does not exist yet; otherwise the bits of the previous round's
    // file would be kept.
    fs::remove(path("new.fis"), ec);
    mode_t saved = umask(mask);
    FileWrite result = write("new.fis", kNew);
    // The umask belongs to the whole process, so it is put back before the ASSERT, which may leave
    // the test.
    umask(saved);
    ASSERT_TRUE(result.written);
    // For example, mask 022 gives 0644, 077 gives 0600 and 002 gives 0664.
    EXPECT_EQ(mode_of(path("new.fis")), 0666 & ~mask);
  }
#endif
}

TEST_F(WholeFile, RefusesAFileOrFolderTheCallerMayNotWrite) {
#ifdef _WIN32
  GTEST_SKIP() << "wine may run as root, who may write any file";
#else
  // The folder lets everyone make files; the targets are another user's.
  chmod(folder_.c_str(), 0777);
  write_file(path("read_only.fis"), kOld);
  chmod(path("read_only.fis").c_str(), 0444);
  write_file(path("private.fis"), kOld);
  chmod(path("private.fis").c_str(), 0600);
  fs::create_directory(path("closed"));
  write_file(path("closed/open.fis"), kOld);
  chmod(path("closed/open.fis").c_str(), 0666);
  // Closed only after open.fis is inside and has its bits, because 0555 stops an ordinary owner
  // from adding files.
  chmod(path("closed").c_str(), 0555);
  write_file(path("open.fis"), kOld);
  chmod(path("open.fis").c_str(), 0666);

  struct Case {
    char const* why;
    char const* name;
    int error;
  } cases[] = {
      {"a read-only file", "read_only.fis", EACCES},
      {"a file the other user may not write", "private.fis", EACCES},
      {"a writable file in a folder that allows no new file", "closed/open.fis", EACCES},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.why);
    std::string target = path(c.name);
    EXPECT_TRUE(as_other_user([&] {
      FileWrite result = write_whole_file(target.c_str(), kNew, FileMode::Binary);
      return !result.written && result.error == c.error;
    }));
    // closed/open.fis itself is writable by everyone, so a writer that fell back to overwriting it
    // when no temporary could be made would succeed and be caught here.
    EXPECT_EQ(read_bytes(target), kOld) << "no write in place";
  }
  std::string open = path("open.fis");
  EXPECT_TRUE(as_other_user(
      [&] { return write_whole_file(open.c_str(), kNew, FileMode::Binary).written; }));
  EXPECT_EQ(read_bytes(open), kNew);
  EXPECT_EQ(mode_of(open), 0666);
  // Opened again so that TearDown can delete the file inside when the tests do not run as root.
  // The checks before it are EXPECTs, which do not return early, so this line is reached.
  chmod(path("closed").c_str(), 0755);
  EXPECT_EQ(folder_contents(),
            (std::vector<std::string>{"closed", "open.fis", "private.fis", "read_only.fis"}));
#endif
}

// ---- devices and FIFOs ----

TEST_F(WholeFile, WritesADeviceOrAFifoInPlace) {
#ifdef _WIN32
  EXPECT_TRUE(write_whole_file("NUL", kNew, FileMode::Text).written);
#else
  EXPECT_TRUE(write_whole_file("/dev/null", kNew, FileMode::Text).written);
  // Replacing by rename would leave a regular file at this name, so the node must still be a
  // device afterwards.
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  // Not every POSIX system has this device, whose writes fail with ENOSPC.
  if (fs::exists("/dev/full")) {
    const FileWrite full = write_whole_file("/dev/full", kNew, FileMode::Text);
    EXPECT_FALSE(full.written);
    EXPECT_EQ(full.error, ENOSPC);
  }
  ASSERT_EQ(mkfifo(path("pipe.fis").c_str(), 0600), 0);
  std::string received;
  // The reader needs its own thread: opening a FIFO for writing waits for a reader, and a pipe
  // usually holds less than the 100005 bytes, so it must be drained during the write.
  std::thread reader([&] { received = read_bytes(path("pipe.fis")); });
  EXPECT_TRUE(write("pipe.fis", kNew).written);
  // Ends once the writer has closed its end; received may be read only after this.
  reader.join();
  EXPECT_EQ(received, kNew);
  EXPECT_TRUE(fs::is_fifo(path("pipe.fis")));
  EXPECT_EQ(folder_contents(), std::vector<std::string>{"pipe.fis"});
#endif
}

// Bytes made in pieces: the file gets them all in order, or on any failure
// (a produce that gives up, a piece that cannot be written) stays as it was.
TEST_F(WholeFile, BytesMadeInPiecesReplaceTheFileWholeOrNotAtAll) {
  struct Case {
    const char* why;
    size_t give_up_after;  // pieces handed on before produce gives up
    long writes_before;    // < 0: every write succeeds
    int error;
  };
  const Case cases[] = {
      {"every piece", SIZE_MAX, -1, 0},
      {"produce gives up", 3, -1, ECANCELED},
      {"a piece fails", SIZE_MAX, 2, EIO},
  };
  // 100 pieces of 999 bytes make 99900, so the 101st carries the remaining 105.
  constexpr size_t kPiece = 999;  // kNew does not end on a piece's end
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    write_file(path("out.fis"), kOld);
    script = Script{};
    script.writes_before = c.writes_before;
    script.fail_errno = EIO;
    if (c.writes_before >= 0) wholefile::system_calls().write = failing_write;
    size_t handed = 0, refused = 0;
    // Starts as the opposite of what is expected, so the check also fails if produce is not
    // called.
    bool in_place = true;
    const FileWrite result = write_whole_file(
        path("out.fis").c_str(),
        [&](WritePiece const& write, bool direct) {
          in_place = direct;
          for (size_t at = 0; at < kNew.size(); at += kPiece) {
            // SIZE_MAX is out of reach, so only the case with 3 gives up, after three pieces have
            // been handed on, and the writer reports that as ECANCELED.
            if (handed == c.give_up_after) return false;
            ++handed;
            // A refused piece is only counted. Produce carries on and returns true in the end, so
            // the writer itself must remember the failure and not let later pieces or the return
            // value hide it.
            if (!write(kNew.data() + at, std::min(kPiece, kNew.size() - at))) ++refused;
          }
          return true;
        },
        FileMode::Binary);
    wholefile::system_calls() = wholefile::platform_calls();
    EXPECT_FALSE(in_place);
    EXPECT_EQ(result.written, c.error == 0);
    EXPECT_EQ(result.error, c.error);
    EXPECT_EQ(read_bytes(path("out.fis")), c.error ? kOld : kNew);
    EXPECT_EQ(folder_contents(), std::vector<std::string>{"out.fis"});
    if (c.writes_before >= 0) {
      EXPECT_GT(refused, 0u) << "a failed piece is told to produce";
    }
  }
}

#ifndef _WIN32
TEST_F(WholeFile, PiecesForAFifoAreWrittenInPlaceAndProduceIsToldSo) {
  ASSERT_EQ(mkfifo(path("pipe.fis").c_str(), 0600), 0);
  std::string received;
  std::thread reader([&] { received = read_bytes(path("pipe.fis")); });
  // Starts false, the reverse of the test above, because a FIFO has to report true.
  bool in_place = false;
  const FileWrite result = write_whole_file(
      path("pipe.fis").c_str(),
      [&](WritePiece const& write, bool direct) {
        in_place = direct;
        return write("a\n", 2) && write("b\n", 2);
      },
      FileMode::Binary);
  reader.join();
  EXPECT_TRUE(result.written);
  EXPECT_TRUE(in_place);
  EXPECT_EQ(received, "a\nb\n");
  EXPECT_EQ(folder_contents(), std::vector<std::string>{"pipe.fis"});
}
#endif

// ---- races ----

TEST_F(WholeFile, ReadersRacingWritersSeeOneWholeVersionOnly) {
  // Versions of different sizes, each larger than one write of the disk.
  const std::string versions[] = {std::string(300000, 'a') + "\n", std::string(200000, 'b') + "\n",
                                  std::string(100000, 'c') + "\n"};
  write_file(path("out.fis"), versions[0]);
  std::atomic<bool> stop{false};
  std::atomic<long> reads{0}, unopened{0}, seen_bad{0}, writes{0}, refused{0};
  std::vector<std::thread> threads;
  for (int w = 0; w < 3; ++w)
    threads.emplace_back([&, w] {
      for (int round = 0; round < 150 && !stop; ++round) {
        if (write_whole_file(path("out.fis").c_str(), versions[w], FileMode::Binary).written)
          ++writes;
        else
          ++refused;
      }
    });
  for (int r = 0; r < 3; ++r)
    threads.emplace_back([&] {
      while (!stop) {
        std::ifstream in(path("out.fis"), std::ios::binary);
        // On POSIX this would reveal a moment with no file at the name, such as between a delete
        // and a rename.
        if (!in) {
          ++unopened;
          continue;
        }
        std::ostringstream seen;
        // On POSIX an open stream stays with the file it opened, even after a rename has put
        // another version at that name.
        seen << in.rdbuf();
        ++reads;
        if (seen.str() != versions[0] && seen.str() != versions[1] && seen.str() != versions[2])
          ++seen_bad;
      }
    });
  // A bound on the run, not a measure: the writers stop after their rounds or this.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  // 450 is 3 writers times 150 rounds, with refused writes counted too so that the loop can end on
  // Windows.
  while (writes + refused < 450 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // Also releases the readers, which have no round limit; the counters are checked after the
  // joins, when nothing changes them any more.
  stop = true;
  for (std::thread& t : threads) t.join();

  EXPECT_EQ(seen_bad, 0) << "of " << reads << " reads";
  EXPECT_GT(writes, 0);
#ifndef _WIN32
  // Windows refuses to replace a file that a reader holds open at that moment,
  // and to open one that is being replaced.
  EXPECT_EQ(refused, 0);
  EXPECT_EQ(unopened, 0);
#endif
  EXPECT_EQ(folder_contents(), std::vector<std::string>{"out.fis"});
}

// ---- killed writers ----

#ifndef _WIN32
long blocking_write(int, void const*, std::size_t) {
  // pause returns after a handled signal, so the loop keeps the write from finishing if a handler
  // returns.
  for (;;) pause();
}

// A child that starts writing kNew to target and blocks in its first write;
// returns its pid once its temporary exists.
pid_t stuck_writer(std::string const& target, fs::path const& folder, bool with_handlers) {
  pid_t child = fork();
  if (child == 0) {
    if (with_handlers) remove_temporaries_on_signals();
    // Changes the child's copy of the table only; the parent's writes stay real.
    wholefile::system_calls().write = blocking_write;
    write_whole_file(target.c_str(), kNew, FileMode::Binary);
    _exit(0);
  }
  // Waits at most 2000 times 5 ms, about 10 seconds.
  for (int k = 0; k < 2000; ++k) {
    int files = 0;
    for (auto const& entry : fs::directory_iterator(folder)) {
      (void)entry;
      ++files;
    }
    // More than one entry means target plus temporary, so the caller must have made the target and
    // nothing else in the folder. The pid is returned after a timeout too, which is why callers
    // check for two entries themselves.
    if (files > 1) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return child;
}
#endif

TEST_F(WholeFile, AStaleTemporaryOfAKilledWriterDoesNotBlockALaterWrite) {
#ifdef _WIN32
  GTEST_SKIP() << "needs fork and SIGKILL";
#else
  write_file(path("out.fis"), kOld);
  pid_t child = stuck_writer(path("out.fis"), folder_, false);
  // SIGKILL cannot be caught, so no handler gets to remove the temporary.
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  std::vector<std::string> left = folder_contents();
  ASSERT_EQ(left.size(), 2u) << "the killed writer's temporary";
  const std::string stale = left[0] == "out.fis" ? left[1] : left[0];
  EXPECT_EQ(read_bytes(path("out.fis")), kOld);

  for (int k = 0; k < 3; ++k) {
    // The added digit makes each round's content different, so a write that changed nothing would
    // be noticed.
    ASSERT_TRUE(write("out.fis", kNew + std::to_string(k)).written);
    EXPECT_EQ(read_bytes(path("out.fis")), kNew + std::to_string(k));
  }
  // Empty because the child blocked before its first byte was written. A missing file would also
  // read as "", so the count of two entries below is needed as well.
  EXPECT_EQ(read_bytes(path(stale.c_str())), "") << "the stale file is left alone";
  EXPECT_EQ(folder_contents().size(), 2u);
#endif
}

TEST_F(WholeFile, SigtermOrSigintRemovesTheTemporaryOfAWriteUnderWay) {
#ifdef _WIN32
  GTEST_SKIP() << "needs fork and POSIX signals";
#else
  for (int signal_number : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal_number);
    write_file(path("out.fis"), kOld);
    pid_t child = stuck_writer(path("out.fis"), folder_, true);
    // The child installs its handlers before it starts the write, so once the temporary is visible
    // the signal will find them in place.
    ASSERT_EQ(folder_contents().size(), 2u);
    kill(child, signal_number);
    int status = 0;
    waitpid(child, &status, 0);
    // A handler that cleaned up and then called exit would fail here, since WIFSIGNALED is true
    // only for a process ended by a signal.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number)
        << "the process still ends as the signal would end it";
    EXPECT_EQ(folder_contents(), std::vector<std::string>{"out.fis"});
    EXPECT_EQ(read_bytes(path("out.fis")), kOld);
  }
#endif
}

}  // namespace
