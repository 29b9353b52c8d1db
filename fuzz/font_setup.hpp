// The host fonts the fuzz targets see: only the DejaVu faces of Debian's
// fonts-dejavu-core (Latin, Greek, Cyrillic, Arabic, Hebrew and symbols),
// so that fallback and right-to-left text are exercised the same way on
// every machine.
#pragma once

namespace corvanth::fuzz {

// Points fontconfig at a configuration listing that one folder, unless
// FONTCONFIG_FILE is already set. Call once, before any text work.
void use_fuzz_fonts();

}  // namespace corvanth::fuzz
