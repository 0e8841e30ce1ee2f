// Shared helpers of the pack builder's tests: the packs the build wrote, the builder program,
// temporary folders.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "tools/pack/assembler.h"

namespace packtest {

// KALMORA_BINARY_DIR has to be defined by the build for each target that includes this header.
inline std::filesystem::path buildDir() { return KALMORA_BINARY_DIR; }
inline std::filesystem::path packProgram() { return buildDir() / "tools" / "pack" / "kalmora-pack"; }

inline pack::Bytes builtPack(pack::PackId pack) { return pack::readFile(buildDir() / pack::packFileName(pack)); }

// The process id keeps test programs running side by side apart. Within one process two objects
// need different tags, since the constructor empties a folder that already exists.
struct TempDir {
    std::filesystem::path path;
    explicit TempDir(const std::string& tag) {
        path = std::filesystem::temp_directory_path() /
               ("kalmora-pack-test-" + tag + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
};

struct RunResult {
    // Stays -1 when the command could not be started or did not exit normally.
    int exitCode = -1;
    std::string output;  // stdout and stderr
};

inline RunResult run(const std::string& arguments) {
    RunResult r;
    const std::string command = packProgram().string() + " " + arguments + " 2>&1";
    std::FILE* p = ::popen(command.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
    // Comes after the output has been read to its end; closing the pipe earlier could end the
    // program on its next write and change the exit code.
    const int status = ::pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

}  // namespace packtest
