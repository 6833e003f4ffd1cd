// How a rule's firing degree combines its functions' degrees:
// tskfuzzy::Conjunction, Product or Minimum.
#ifndef TSK_API_CONJUNCTION_H
#define TSK_API_CONJUNCTION_H

#include "model/conjunction.h"

#endif
