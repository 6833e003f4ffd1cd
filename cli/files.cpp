#include "cli/files.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <system_error>

namespace cli {

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool ends_in(const std::string& path, const char* extension) {
  if (path.size() < 3) return false;
  for (std::size_t k = 0; k < 3; ++k)
    if (lower(path[path.size() - 3 + k]) != extension[k]) return false;
  return true;
}

}  // namespace

Format format_of(const std::string& path) {
  if (ends_in(path, "fis")) return Format::Fis;
  if (ends_in(path, "txt")) return Format::Txt;
  return Format::None;
}

TempDir::TempDir() {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path base = fs::temp_directory_path(error);
  if (error) return;
  // create_directory makes a folder only where none was: a name taken by
  // anyone else is tried again with another.
  auto seed =
      static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
  seed ^= reinterpret_cast<std::uintptr_t>(&error);
  for (int attempt = 0; attempt < 100; ++attempt) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    const fs::path candidate = base / ("tsk-" + std::to_string(seed >> 16));
    if (fs::create_directory(candidate, error) && !error) {
      path_ = candidate.string();
      return;
    }
  }
}

TempDir::~TempDir() {
  if (path_.empty()) return;
  std::error_code error;
  std::filesystem::remove_all(path_, error);
}

std::string TempDir::file(const std::string& name) const {
  return (std::filesystem::path(path_) / name).string();
}

bool copy_to_stdout(const std::string& path) {
  // Text mode at both ends, so that line ends come out as standard output
  // writes them, whatever mode the file was written in.
  std::FILE* file = std::fopen(path.c_str(), "r");
  if (!file) return false;
  char buffer[1 << 14];
  bool ok = true;
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
    ok = ok && std::fwrite(buffer, 1, n, stdout) == n;
  ok = ok && !std::ferror(file);
  std::fclose(file);
  return ok;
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
