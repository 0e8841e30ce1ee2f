// kalmora-pack: builds, lists, checks and unpacks the two data packs. The commands live in the
// files that register them (tools/pack/commands.h).
#include "tools/pack/commands.h"

int main(int argc, char** argv) { return pack::runCommandLine(argc, argv); }
