// tests/support/fatal_message.h — what a piece of program code printed when it ended the program
// with a fatal error, for tests that expect (or rule out) such an end.
#pragma once

#include <string>
#include <utility>

#include "show/fatal.h"

namespace testing_support {

// Runs `body`; the message of the fatal exit that ended it, or "" when it returned.
template <typename Body>
std::string fatalMessageOf(Body&& body) {
    try {
        std::forward<Body>(body)();
    } catch (const show::ProgramExit& exit) {
        return exit.printed;
    }
    return "";
}

}  // namespace testing_support
