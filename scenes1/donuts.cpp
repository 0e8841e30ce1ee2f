#include "scenes1/donuts.h"

namespace scenes1 {

// Not built yet: returns at once.
void donutsScene(const gfx::Picture& picture) {
    (void)picture;
}

}  // namespace scenes1
