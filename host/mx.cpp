// mx* operations of the substitute host.
#include "mex.h"
