#include "scenes1/opening_scroller.h"

namespace scenes1 {

// Not built yet: returns at once.
void openingScroller() {
}

}  // namespace scenes1
