// Runs a program and collects its exit code and output, optionally with standard input from a
// string; and runs one inside a pseudo-terminal for tests of the terminal handling.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

struct ProcessResult {
    int exitCode = -1;      // -1 when it did not end normally
    int signal = 0;
    std::string output;     // standard output and standard error together
};

// `timeoutMs` > 0: a program still running after that long is killed (the result's signal is then
// SIGKILL), so that a test of a hang fails instead of hanging.
ProcessResult runProcess(const std::vector<std::string>& argv, const std::string& input = "",
                         const std::vector<std::string>& extraEnvironment = {}, int timeoutMs = 0);

// The same with standard output a pipe whose reader has gone (writes to it fail with EPIPE); the
// result's output is standard error alone.
ProcessResult runProcessWithUnreadOutput(const std::vector<std::string>& argv);

// Writes a shell script (the text after "#!/bin/sh\n") and makes it executable: a stand-in for a
// program the tested one starts, such as ffmpeg.
void writeScript(const std::string& path, const std::string& body);

// The kalmora binary of this build.
std::string kalmoraBinary();

}  // namespace testing_support
