// kalmora in an 80 x 25 pseudo-terminal, headless, with dummy audio: what a viewer at a terminal
// sees and does (keys typed, Ctrl-C, signals), and how the program ended.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace testing_support {

struct Ending {
    bool ended = false;
    int exitCode = -1;    // -1: ended by a signal
    int signal = 0;
    bool terminalRestored = false;
    std::string output;
};

class PtySession {
public:
    // `extraEnvironment`: NAME=VALUE settings added for the program.
    explicit PtySession(const std::vector<std::string>& args, const std::vector<std::string>& extraEnvironment = {});
    ~PtySession();
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    // Reads what the program printed for `ms` milliseconds.
    void pump(int ms);
    // Waits until the program printed `text` (or gives up after `ms`).
    bool waitFor(const std::string& text, int ms);
    const std::string& output() const { return output_; }
    // Keys as typed at the terminal ("\x03" is Ctrl-C: SIGINT to the foreground process group).
    void type(const std::string& keys);
    void signal(int sig);
    // Waits up to `ms` for the program to end.
    Ending finish(int ms = 30000);

private:
    int master_ = -1;
    pid_t pid_ = -1;
    bool reaped_ = false;
    std::string output_;
};

}  // namespace testing_support
