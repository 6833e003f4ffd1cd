// A membership function type by its name, for every reader of models.
#ifndef TSK_ALGORITHMS_MF_TYPE_H
#define TSK_ALGORITHMS_MF_TYPE_H

#include <string_view>

#include "../model/constants.h"
#include "ascii.h"

// The type whose MF_NAMES entry is name, in any ASCII letter case; -1 for none.
constexpr int mf_type_of(std::string_view name) {
  for (int t = 0; t < MF_TYPE_COUNT; ++t)
    if (same_ascii_text(name, MF_NAMES[t])) return t;
  return -1;
}

#endif
