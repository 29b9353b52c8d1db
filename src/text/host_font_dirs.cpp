/*
 * Finds the host's font directories by creating an empty fontconfig configuration, parsing the
 * applicable configuration files into it and reading back the directories they name, each kept
 * once. Which files apply depends on the environment. When none of them loads, host_font_dirs
 * falls back to a fixed list of common directories.
 */
#include "host_font_dirs.hpp"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace corvanth {

namespace {

// An unset variable and one set to "" both give "", so callers test empty() for both cases.
std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

struct ConfigRelease {
    void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};

// Parses one file (or configuration directory) into config; false when it is
// missing or does not parse.
bool load_config_file(FcConfig* config, const std::string& file) {
    // Resolves relative names and "~" as fontconfig does, and answers nothing
    // for a file that does not exist; FcConfigParseAndLoad itself would call a
    // missing file a success when told not to complain.
    FcChar8* resolved =
        FcConfigGetFilename(config, reinterpret_cast<const FcChar8*>(file.c_str()));
    if (resolved == nullptr) return false;
    const bool loaded = FcConfigParseAndLoad(config, resolved, FcTrue) == FcTrue;
    FcStrFree(resolved);
    return loaded;
}

}  // namespace

std::vector<std::string> fontconfig_files() {
    const std::string named = environment("FONTCONFIG_FILE");
    // FONTCONFIG_FILE replaces the whole list, so neither the user file nor the system files are
    // read while it is set.
    if (!named.empty()) return {named};
    std::vector<std::string> files;
    std::string user_dir = environment("XDG_CONFIG_HOME");
    if (user_dir.empty()) {
        const std::string home = environment("HOME");
        // XDG_CONFIG_HOME wins; HOME/.config is only the default, and with neither set the user
        // file is left out.
        if (!home.empty()) user_dir = home + "/.config";
    }
    if (!user_dir.empty()) files.push_back(user_dir + "/fontconfig/fonts.conf");
    files.push_back("/etc/fonts/local.conf");
    files.push_back("/etc/fonts/fonts.conf");
    return files;
}

std::optional<std::vector<std::string>> fontconfig_font_dirs() {
    std::unique_ptr<FcConfig, ConfigRelease> config(FcConfigCreate());
    if (!config) return std::nullopt;
    bool loaded = false;
    for (const std::string& file : fontconfig_files())
        loaded = load_config_file(config.get(), file) || loaded;
    if (!loaded) return std::nullopt;

    std::vector<std::string> dirs;
    FcStrList* list = FcConfigGetFontDirs(config.get());
    // A configuration that loaded but yields no directory list gives an empty list here, not
    // nullopt, so host_font_dirs returns it instead of the fallback.
    if (list == nullptr) return dirs;
    while (const FcChar8* dir = FcStrListNext(list)) {
        std::string path(reinterpret_cast<const char*>(dir));
        // A directory named twice, e.g. /usr/share/fonts in both local.conf and fonts.conf, stays
        // at its first position, so the order follows the configuration.
        if (std::find(dirs.begin(), dirs.end(), path) == dirs.end()) dirs.push_back(std::move(path));
    }
    FcStrListDone(list);
    return dirs;
}

std::vector<std::string> fallback_font_dirs() {
    std::vector<std::string> dirs = {"/usr/share/fonts/", "/usr/local/share/fonts/"};
    const char* home = std::getenv("HOME");
    if (home != nullptr) {
        const std::string base(home);
        dirs.push_back(base + "/.fonts");
        dirs.push_back(base + "/.local/share/fonts");
    }
    return dirs;
}

std::vector<std::string> host_font_dirs() {
    // An empty optional means no configuration file loaded; only then are the fixed directories
    // used.
    if (auto dirs = fontconfig_font_dirs()) return std::move(*dirs);
    return fallback_font_dirs();
}

}  // namespace corvanth
