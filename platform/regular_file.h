// platform/regular_file.h — opening a data file for reading. Only a regular file opens: a FIFO, a
// device or a folder under the name is treated as a file that is not there (the caller says what
// it says for a missing file), and the open itself never waits for a writer to appear.
#pragma once

#include <cstdio>
#include <string>

namespace platform {

// The file opened for binary reading ("rb"), or nullptr when it is missing, unreadable or not a
// regular file.
std::FILE* openRegularFile(const std::string& path);

}  // namespace platform
