// The substitute host's readfis on arbitrary bytes, FIS2System on whatever
// structure it returns, and readModel on the file's name. A structure readfis
// returns is written by writefis and read back by readfis unchanged.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "matlab/aux_matlab.h"

// Takes the fuzz bytes as a FIS file and sends them down two paths whose verdicts must agree:
// readfis followed by FIS2System on its structure, and readModel given only the file's name. The
// first path's verdict is kept and compared with the second's at the end. In between, an accepted
// structure makes a round trip through writefis.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fuzz::TempFile file("model.fis");
  static const fuzz::TempFile copy("copy.fis");
  file.write(data, size);

  MxArrayPtr fis;
  std::string printed;
  int status = fuzz::call_readfis(file.path(), &fis, &printed);
  int read = 0;
  if (status != 0) {
    FUZZ_CHECK(!fis, "a failed readfis returned a result");
    FUZZ_CHECK(printed.rfind("readfis: ", 0) == 0, "a refused file without a report: " + printed);
  } else {
    FUZZ_CHECK(fis && mxIsStruct(fis.get()), "readfis returned no structure");
    FUZZ_CHECK(fuzz::call_writefis(fis.get(), copy.path(), &printed) == 0,
               "writefis refused what readfis read: " + printed);
    MxArrayPtr again;
    FUZZ_CHECK(fuzz::call_readfis(copy.path(), &again, &printed) == 0,
               "readfis refused what writefis wrote: " + printed + copy.read());
    // Both descriptions treat NaNs alike, since the text file in between keeps neither a NaN's
    // sign nor its payload.
    FUZZ_CHECK(fuzz::describe(again.get(), true) == fuzz::describe(fis.get(), true),
               "readfis(writefis(fis)) differs from fis\n" + copy.read());
    read = fuzz::check_fis_reader(fis.get());
  }

  MxArrayPtr name(mxCreateString(file.path()));
  System model = fuzz::start_model();
  const std::string start = fuzz::describe(model);
  int selected;
  {
    mexhost::Capture capture;
    selected = readModel(name.get(), model);
    printed = capture.text();
  }
  // When readfis refused the file there is no structure to judge, so readModel must refuse too.
  FUZZ_CHECK(selected == (status == 0 ? read : 0), printed);
  if (!selected) FUZZ_CHECK(fuzz::describe(model) == start, "a refused file changed the model");
  return 0;
}
