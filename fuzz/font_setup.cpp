#include "font_setup.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace corvanth::fuzz {

void use_fuzz_fonts() {
    if (std::getenv("FONTCONFIG_FILE") != nullptr) return;
    const std::string path = "/tmp/corvanth-fuzz-fonts-" + std::to_string(getuid()) + ".conf";
    // Written beside and renamed into place: fuzzers started together each
    // see a whole file.
    const std::string scratch = path + "." + std::to_string(getpid());
    if (FILE* conf = std::fopen(scratch.c_str(), "w")) {
        std::fputs("<?xml version=\"1.0\"?>\n<fontconfig>\n"
                   "  <dir>/usr/share/fonts/truetype/dejavu</dir>\n"
                   "</fontconfig>\n",
                   conf);
        std::fclose(conf);
        std::rename(scratch.c_str(), path.c_str());
        setenv("FONTCONFIG_FILE", path.c_str(), 1);
    }
}

}  // namespace corvanth::fuzz
