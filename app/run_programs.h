// app/run_programs.h — the show's two programs run on a machine, as the launcher and the web page
// both run them: part one, then part two with the five words part one handed over (or part two
// alone with words of its own). Every end of a program is its exit code (always 255): the fatal
// exit, the viewer's quit (the same way out without a message), memory that ran out.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/machine.h"

namespace app {

// Part one and then part two, or part two alone with `partTwoArguments`; the exit code.
int runShow(platform::Machine& machine, const std::optional<std::vector<std::string>>& partTwoArguments);

}  // namespace app
