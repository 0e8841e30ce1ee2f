// show/closing_text.h — the text part two prints when the show is over.
#pragma once

#include <string>

namespace show {

struct Member {
    const char* handle;  // at most 10 characters
    const char* email;
};

// The group members named in the closing text (role names at a reserved domain).
inline constexpr Member ClosingMembers[2] = {{"Coder", "code@norva.example"}, {"Musician", "music@norva.example"}};

// A title line, an empty line, then "Internet : " with the first member and, indented by 11 blanks,
// the second; each handle padded to 10 characters. Ends with a newline (the fatal exit adds one more).
std::string closingText();

}  // namespace show
