// How a rule's firing degree combines its functions' degrees.
#ifndef TSK_MODEL_CONJUNCTION_H
#define TSK_MODEL_CONJUNCTION_H

namespace tskfuzzy {

// Product: the product of the degrees (FIS andMethod 'prod'). Minimum: the
// least of them (andMethod 'min'), NaN when any is NaN. Both start from 1.0
// and skip the inputs a rule does not test.
enum class Conjunction { Product, Minimum };

}  // namespace tskfuzzy

#endif
