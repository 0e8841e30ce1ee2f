/*
 * Keeps one pointer to the running program's variables, which `program()` hands out. ProgramRun
 * puts a fresh record there and its destructor restores the previous one, so nested runs must end
 * in reverse order.
 */
#include "show/program.h"

#include <cassert>

namespace show {
namespace {
ProgramVars* current = nullptr;
}

ProgramVars& program() {
    assert(current && "no program is running");
    return *current;
}

bool programRunning() { return current != nullptr; }

ProgramRun::ProgramRun(platform::Machine& machine, resources::ProgramId id)
    : vars_(new ProgramVars), previous_(current) {
    vars_->id = id;
    vars_->machinePtr = &machine;
    current = vars_;
    machine.setTickCounterSource(&vars_->TickCounter);
}

ProgramRun::~ProgramRun() {
    platform::Machine& m = *vars_->machinePtr;
    // The tick handler holds a pointer to TickCounter inside the record, so it is removed before
    // the record is deleted.
    m.clock().setTickHandler(nullptr);
    m.setTickCounterSource(nullptr);
    m.memory().freeAll();
    current = previous_;
    delete vars_;
}

}  // namespace show
