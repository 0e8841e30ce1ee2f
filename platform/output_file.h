// platform/output_file.h — files the run writes (frames, hashes, screenshots) are whole or absent.
// A regular file is written under a temporary name beside it and takes its own name only when every
// byte was written and the file closed without error; a failed write removes the temporary file and
// leaves whatever had the name before untouched. A device or pipe that already exists under the
// name (/dev/full), and a name that is a link (/dev/stdout), are written directly, through the
// link. Every failure is reported with its reason.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

namespace platform {

// A file or stream the run was asked to write could not be written, or a recording could not be
// made: the launcher says it and ends with its own exit code for lost output.
struct OutputError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Writes `bytes` as the whole content of `path`. On failure returns false and sets `error` to
// "cannot write PATH: REASON".
bool writeWholeFile(const std::string& path, std::span<const uint8_t> bytes, std::string& error);

// Why `path` cannot be written, checked before the run makes it: "" when it can be tried, else a
// reason such as "the folder out does not exist" or "the folder out is not writable".
std::string outputFileProblem(const std::string& path);

// The same for a folder that the run fills with files (it may be made by the run when its parent
// exists).
std::string outputFolderProblem(const std::string& folder);

}  // namespace platform
