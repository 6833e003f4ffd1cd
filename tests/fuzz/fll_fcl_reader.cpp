// The FLL and FCL readers on arbitrary bytes, the first byte choosing the
// format. A text either is refused with an Error of kind Model or
// Unsupported, or gives a model that the writer of the same format writes
// and the reader reads back to the same text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "api/fll_fcl.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool fcl = (data[0] & 1) != 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  auto read = [fcl](const std::string& t) {
    return fcl ? tskfuzzy::read_fcl(t, "input") : tskfuzzy::read_fll(t, "input");
  };
  auto write = [fcl](const tskfuzzy::Model& m) {
    return fcl ? tskfuzzy::fcl_text(m) : tskfuzzy::fll_text(m);
  };
  tskfuzzy::Model model;
  try {
    model = read(text);
  } catch (const tskfuzzy::Error& e) {
    FUZZ_CHECK(
        e.kind() == tskfuzzy::ErrorKind::Model || e.kind() == tskfuzzy::ErrorKind::Unsupported,
        std::string("a refusal of another kind: ") + e.what());
    return 0;
  }
  std::string first;
  try {
    first = write(model);
  } catch (const tskfuzzy::Error& e) {
    // What a file may say that the formats' writers cannot: a sig2mf's sign.
    FUZZ_CHECK(e.kind() == tskfuzzy::ErrorKind::Unsupported, e.what());
    return 0;
  }
  std::string second;
  try {
    second = write(read(first));
  } catch (const tskfuzzy::Error& e) {
    FUZZ_CHECK(false,
               std::string("the reader refused what the writer wrote: ") + e.what() + "\n" + first);
  }
  FUZZ_CHECK(first == second,
             "the round trip changed the model\nfirst:\n" + first + "second:\n" + second);
  return 0;
}
