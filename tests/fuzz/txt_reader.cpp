// TXT2System on arbitrary bytes. A refusal leaves the target model as it was
// and prints nothing; a success gives a model that System2TXT writes and
// TXT2System reads back, the second write equal to the first (the reals were
// rounded to 10 significant digits by the first).
#include <cstddef>
#include <cstdint>
#include <string>

#include "algorithms/utilities.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fuzz::TempFile input("model.txt");
  static const fuzz::TempFile first("first.txt");
  static const fuzz::TempFile second("second.txt");
  input.write(data, size);

  System model = fuzz::start_model();
  const std::string start = fuzz::describe(model);
  int read;
  std::string printed;
  {
    mexhost::Capture capture;
    read = TXT2System(input.path(), model);
    printed = capture.text();
  }
  FUZZ_CHECK(printed.empty(), printed);
  if (!read) {
    FUZZ_CHECK(fuzz::describe(model) == start, "a refused file changed the model");
    return 0;
  }
  FUZZ_CHECK(read == 1, "result");
  std::string text1, text2;
  FUZZ_CHECK(fuzz::txt_of(model, first, &text1),
             "System2TXT refused a model TXT2System read\n" + fuzz::describe(model));
  System again = fuzz::start_model();
  FUZZ_CHECK(TXT2System(first.path(), again) == 1,
             "TXT2System refused what System2TXT wrote\n" + text1);
  FUZZ_CHECK(fuzz::txt_of(again, second, &text2), "second write");
  FUZZ_CHECK(text1 == text2,
             "TXT round trip changed the model\nfirst:\n" + text1 + "second:\n" + text2);
  return 0;
}
