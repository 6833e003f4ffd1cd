// Readable IF-THEN listing of a model's rules.
#include "utilities.h"
