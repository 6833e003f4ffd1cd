// Numbers as text in their shortest form that reads back exactly.
#ifndef TSK_ALGORITHMS_NUMBER_TEXT_H
#define TSK_ALGORITHMS_NUMBER_TEXT_H

#include <string>

// The precision P (1 to 17) whose "%.Pg" text of value is the shortest that
// reads back as value: 10 gives 2 ("10", not "1e+01"), 0.1 gives 1, 1.0/3
// gives 16. NaN, which reads back as no number equals it, gives 17.
int shortest_precision(double value);

// "%.Pg" of value with that precision.
std::string shortest_text(double value);

#endif
