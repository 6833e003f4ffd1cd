// Runs files through a fuzz target's entry, as an ordinary program: each
// argument is a file (a crash file, say) or a folder whose files are all run,
// in name order. Used to replay the corpora as tests without libFuzzer.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  std::vector<fs::path> files;
  for (int a = 1; a < argc; ++a) {
    std::error_code error;
    if (fs::is_directory(argv[a], error)) {
      std::vector<fs::path> found;
      for (const auto& entry : fs::directory_iterator(argv[a]))
        if (entry.is_regular_file()) found.push_back(entry.path());
      std::sort(found.begin(), found.end());
      files.insert(files.end(), found.begin(), found.end());
    } else if (fs::is_regular_file(argv[a], error)) {
      files.push_back(argv[a]);
    } else {
      std::fprintf(stderr, "replay: no file or folder %s\n", argv[a]);
      return 1;
    }
  }
  if (files.empty()) {
    std::fprintf(stderr, "replay: nothing to run (give files or folders of files)\n");
    return 1;
  }
  for (const fs::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.eof() && in.fail()) {
      std::fprintf(stderr, "replay: cannot read %s\n", file.string().c_str());
      return 1;
    }
    std::fprintf(stderr, "replay: %s\n", file.string().c_str());
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
  std::printf("replayed %zu files\n", files.size());
  return 0;
}
