// The core API's one way of reporting a failure: tskfuzzy::Error, an
// exception with a kind and a message. Everything in namespace tskfuzzy
// raises it (or std::bad_alloc) after releasing what it holds; nothing in it
// prints.
#ifndef TSK_API_ERROR_H
#define TSK_API_ERROR_H

#include "algorithms/error.h"

#endif
