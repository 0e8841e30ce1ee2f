/*
 * Builds the closing text as one string, with the e-mail addresses lined up.
 */
#include "show/closing_text.h"

namespace show {
namespace {

// "Coder" gets 5 blanks; a handle of 10 or more characters comes back uncut.
std::string padded(const char* handle) {
    std::string s(handle);
    if (s.size() < 10) s.append(10 - s.size(), ' ');
    return s;
}

}  // namespace

std::string closingText() {
    std::string text = "KALMORA by Norva, 1995\n\n";
    text += "Internet : " + padded(ClosingMembers[0].handle) + ClosingMembers[0].email + "\n";
    text += std::string(11, ' ') + padded(ClosingMembers[1].handle) + ClosingMembers[1].email + "\n";
    return text;
}

}  // namespace show
