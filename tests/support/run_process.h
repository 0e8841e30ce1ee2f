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

ProcessResult runProcess(const std::vector<std::string>& argv, const std::string& input = "",
                         const std::vector<std::string>& extraEnvironment = {});

// The kalmora binary of this build.
std::string kalmoraBinary();

}  // namespace testing_support
