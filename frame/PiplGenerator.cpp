// Writes the PiPL resource bytes to the file named on the command line. Built
// for the build machine, also in cross builds, so it needs nothing but headers.
#include <cstdio>

#include "frame/Pipl.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT\n", argv[0]);
        return 2;
    }
    std::FILE* f = std::fopen(argv[1], "wb");
    if (f == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    const auto& bytes = tessaroon::pipl::kPipl;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (std::fclose(f) != 0 || !ok) {
        std::fprintf(stderr, "%s: could not write the PiPL bytes\n", argv[1]);
        std::remove(argv[1]);
        return 1;
    }
    return 0;
}
