// engine3d/engine3d_vars.h — the 3D engine's program-wide variables and switches.
#pragma once

#include <cstdint>

namespace engine3d {

struct Engine3dVars {
    int16_t gouraudLighting = 0;
    int16_t gouraudLightScale = 0;
    int16_t gouraudTwoSided = 0;
    int16_t gouraudBlendMode = 0;
};

}  // namespace engine3d
