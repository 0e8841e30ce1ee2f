// kalmora-pack: placeholder until the pack assembler lands; writes empty packs so the build runs.
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "build") {
        for (const char* name : {"kalmora.exe", "kalmora.dat"}) {
            std::FILE* f = std::fopen((std::string(argv[2]) + "/" + name).c_str(), "wb");
            if (!f) return 1;
            std::fclose(f);
        }
        return 0;
    }
    std::fprintf(stderr, "usage: kalmora-pack build DIR\n");
    return 2;
}
