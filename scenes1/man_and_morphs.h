// scenes1/man_and_morphs.h — Man and morphs: the translucent man walks across the title picture; the shapes morph.
#pragma once

#include <cstdint>

#include "gfx/picture.h"

namespace scenes1 {

void manScene(gfx::Picture& picture);

}  // namespace scenes1
