// Room for one membership function of any of the shapes' classes, so that a
// rule can hold its functions side by side in one block.
#ifndef TSK_MODEL_FUNCTION_PLACE_H
#define TSK_MODEL_FUNCTION_PLACE_H

#include "membership.h"

struct alignas(Membership) FunctionPlace {
  unsigned char bytes[sizeof(Membership)];
};

// Constructs in place a function of type t, of its class and with its
// default parameters, as createMF makes one; null, with place left as it
// was, for a type outside 0 to 13. The caller ends its life with its
// destructor.
Membership* construct_function(TYPE_MF t, void* place);

#endif
