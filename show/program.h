// show/program.h — the variables of the running program. Each program (part one, part two) gets one
// fresh record when it starts, so part two begins from the program-start values and every test can
// start from a clean program. Code of both programs reaches the record through `program()` and the
// machine through `machine()`.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "engine3d/engine3d_vars.h"
#include "gfx/gfx_vars.h"
#include "platform/machine.h"
#include "resources/resource_vars.h"
#include "resources/size_tables.h"
#include "scenes1/textured_rings_state.h"
#include "sound/sound_vars.h"

namespace show {

struct ShowVars {
    std::atomic<uint32_t> TickCounter{0};  // counted by the tick handler
    uint32_t sceneStartTick = 0;           // TickCounter when the current animation began
    bool timerVectorSaved = false;         // the tick handler was installed at least once
    gfx::Picture scenePicture;             // the picture the main routine hands to a scene
    gfx::Picture secondPicture;            // part one: the marble scene's second picture
    gfx::Picture cloudTexture;             // part one: grown before the setup screen, freed by the flight
    uint32_t randomState = 1;              // the show's random generator, never reseeded
    scenes1::TexturedRingsState texturedRings;  // held from the rings' set-up to their run
};

struct ProgramVars : resources::ResourceVars, gfx::GfxVars, engine3d::Engine3dVars, sound::SoundVars, ShowVars {
    resources::ProgramId id = resources::ProgramId::PartOne;
    platform::Machine* machinePtr = nullptr;
};

// The running program's variables; a program must be running.
ProgramVars& program();
bool programRunning();
inline platform::Machine& machine() { return *program().machinePtr; }
inline bool isPartTwo() { return program().id == resources::ProgramId::PartTwo; }

// A program's lifetime: makes its variables fresh; at the end removes the tick handler and returns
// its memory blocks to the machine, as DOS does when a program ends.
class ProgramRun {
public:
    ProgramRun(platform::Machine& machine, resources::ProgramId id);
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;
    ProgramVars& vars() { return *vars_; }

private:
    ProgramVars* vars_;
    ProgramVars* previous_;
};

}  // namespace show
