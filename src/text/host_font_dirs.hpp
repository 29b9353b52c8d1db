// Where the host keeps its fonts, read from its fontconfig configuration.
// fontconfig only parses the configuration here: it never scans a font or
// builds its cache, so nothing is written to disk.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace corvanth {

// The configuration files that apply, in order: FONTCONFIG_FILE alone when it
// is set, otherwise the user's fontconfig/fonts.conf (under XDG_CONFIG_HOME,
// or HOME/.config), /etc/fonts/local.conf and /etc/fonts/fonts.conf.
std::vector<std::string> fontconfig_files();

// The font directories listed by those files and their includes, each once,
// in the order given; nothing when no configuration file could be loaded.
std::optional<std::vector<std::string>> fontconfig_font_dirs();

// The directories scanned when no configuration loads: /usr/share/fonts/,
// /usr/local/share/fonts/ and, with HOME set, HOME/.fonts and
// HOME/.local/share/fonts.
std::vector<std::string> fallback_font_dirs();

// fontconfig_font_dirs(), or fallback_font_dirs() when that gives nothing.
std::vector<std::string> host_font_dirs();

}  // namespace corvanth
