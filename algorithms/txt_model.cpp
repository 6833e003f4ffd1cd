// TXT model files: writer and reader.
#include "utilities.h"
