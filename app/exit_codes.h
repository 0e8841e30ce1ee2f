// app/exit_codes.h — the launcher's own exit codes, beside the show's 255 (show::ExitCode) for every
// end of the show as it is played, and 128 + N for a recording that signal N ended.
#pragma once

namespace app {

// A file, recording or standard output the run was asked for could not be written, or not whole
// (a recording cut short, show times the run never reached).
inline constexpr int ExitOutputLost = 1;

}  // namespace app
