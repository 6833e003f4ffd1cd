// Subsystem extraction, parameter vectors, evaluation and linearization.
#include "utilities.h"
