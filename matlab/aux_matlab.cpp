// FIS structure reader and writer, and the choice of model source.
#include "aux_matlab.h"
