// A Model as bytes and back, exactly: every double's bits (NaN payloads,
// signed zeros, subnormals), the names and the conjunction, so that a model
// sent to another process (Python's pickle, Dask's workers) evaluates there
// bit for bit as here. The bytes are the same on every machine (little
// endian, fixed widths) and begin with a version mark.
//
// The layout, all integers unsigned little endian, doubles as their 64 bits:
//   "TSKMODEL" (8 bytes), version (u32, kSerializationVersion),
//   conjunction (u8: 0 product, 1 minimum),
//   name (u32 length, then its bytes), inputs (u32), outputs (u32),
//   each input then each output: name (as above; empty for a label), min, max,
//   each output's number of rules (u32),
//   each rule of each output in order: for each input the function's type
//   (u8: a TYPE_MF, or 255 for none) and its parameters, then the inputs + 1
//   consequent coefficients.
// Nothing may follow.
#ifndef TSK_API_SERIALIZATION_H
#define TSK_API_SERIALIZATION_H

#include <cstdint>
#include <string>
#include <string_view>

#include "api/error.h"
#include "api/model.h"

namespace tskfuzzy {

inline constexpr std::uint32_t kSerializationVersion = 1;

std::string to_bytes(const Model& model);

// The model of bytes that to_bytes gave. Raises Error of kind Version when
// the bytes are of another version, of kind Model when they are not such
// bytes (too short, too long, a count the rest cannot hold, an unknown
// function type). Whatever the bytes, it allocates no more than a model of
// their size needs.
Model from_bytes(std::string_view bytes);

}  // namespace tskfuzzy

#endif
