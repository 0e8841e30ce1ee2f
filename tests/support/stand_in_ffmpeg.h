// A shell script in ffmpeg's place for tests of --record, and what a recording that was not made
// must not leave behind.
#pragma once

#include <string>

namespace testing_support {

// A fresh folder holding an ffmpeg that runs `script` (the text after "#!/bin/sh\n").
std::string standInFfmpeg(const std::string& script);

// The environment setting (PATH=...) under which kalmora finds the ffmpeg in `folder` first.
std::string pathWithFirst(const std::string& folder);

// Nothing of a recording to `video`: no file under its name, and neither its partial file nor
// ffmpeg's log beside it. `context` is shown when the name is taken.
void expectNoRecordingLeft(const std::string& video, const std::string& context = "");

}  // namespace testing_support
