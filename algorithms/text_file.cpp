// Writing a whole text file through a temporary file and a rename.
#include "text_file.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// Writes text into an open file and closes it; true when nothing failed.
bool writeAndClose(std::FILE* file, std::string const& text) {
  bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  ok = std::fflush(file) == 0 && ok;
  ok = !std::ferror(file) && ok;
  return std::fclose(file) == 0 && ok;
}

int writeInPlace(fs::path const& path, std::string const& text) {
  std::FILE* file = std::fopen(path.string().c_str(), "wt");
  return file && writeAndClose(file, text) ? 1 : 0;
}

// Creates a new file beside target, under a name nobody uses; null when the
// folder does not allow it.
std::FILE* createTemporary(fs::path const& target, fs::path& temporary) {
  // A clock reading in the name keeps two writers of one target apart.
  auto stamp =
      static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
  for (unsigned k = 0; k < 100; ++k) {
    temporary = target;
    temporary += ".tmp" + std::to_string((stamp + k) % 1000000);
    std::error_code ec;
    if (fs::exists(fs::symlink_status(temporary, ec))) continue;
    return std::fopen(temporary.string().c_str(), "wt");
  }
  return nullptr;
}

}  // namespace

int writeTextFile(char const* path, std::string const& text) {
  if (!path) return 0;
  std::error_code ec;
  fs::path target(path);
  if (fs::is_symlink(fs::symlink_status(target, ec))) {
    fs::path real = fs::canonical(target, ec);
    if (ec) return writeInPlace(target, text);  // dangling: let fopen create what it names
    target = real;
  }
  fs::file_status status = fs::status(target, ec);
  bool exists = fs::exists(status);
  if (exists && !fs::is_regular_file(status)) return writeInPlace(target, text);
  if (exists) {
    // A file that may not be opened for writing is not to be replaced either.
    std::unique_ptr<std::FILE, FileCloser> probe(std::fopen(target.string().c_str(), "r+t"));
    if (!probe) return 0;
  }

  fs::path temporary;
  std::FILE* file = createTemporary(target, temporary);
  if (!file) return writeInPlace(target, text);
  if (!writeAndClose(file, text)) {
    fs::remove(temporary, ec);
    return 0;
  }
  if (exists) fs::permissions(temporary, status.permissions() & fs::perms::all, ec);
  fs::rename(temporary, target, ec);
  if (ec) {
    // The folder refuses the rename (a sticky folder, say) though the file is writable.
    fs::remove(temporary, ec);
    return writeInPlace(target, text);
  }
  return 1;
}
