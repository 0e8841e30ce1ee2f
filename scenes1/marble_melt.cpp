#include "scenes1/marble_melt.h"

namespace scenes1 {

// Not built yet: returns at once.
void marbleMelt(gfx::Picture& base, gfx::Picture& melt) {
    (void)base;
    (void)melt;
}

}  // namespace scenes1
