#include "font_db.hpp"

#include "builtin_fonts.hpp"
#include "font_files.hpp"
#include "hb_face.hpp"
#include "host_font_dirs.hpp"

namespace corvanth {

namespace {

FontDb build_host_font_db() {
    FontDb db;
    add_font_dirs(db, host_font_dirs());
    // The built-in faces end the list (Regular, Bold, Italic, Bold Italic), so
    // the family Liberation Sans is always present.
    constexpr bool styles[4][2] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const auto& style : styles) {
        const BuiltinFont face = liberation_sans_face(style[0], style[1]);
        add_memory_face(db, builtin_font_bytes(face), 0,
                        liberation_sans_postscript_name(style[0], style[1]));
    }
    return db;
}

}  // namespace

const FontDb& font_db() {
    // Built once, kept for the life of the process.
    static const FontDb* db = new FontDb(build_host_font_db());
    return *db;
}

void add_font_dirs(FontDb& db, const std::vector<std::string>& dirs) {
    for_each_font_file(dirs, [&](const std::string& path) { add_font_file(db, path); });
}

void add_font_file(FontDb& db, const std::string& path) {
    for (auto& [index, face] : describe_font_file(path))
        db.entries.push_back(FontDbEntry{std::move(face), path, index});
}

void add_memory_face(FontDb& db, SharedBytes bytes, std::uint32_t index,
                     std::string postscript_name) {
    HbFace face = open_face(FontData{bytes, index});
    std::optional<FaceDescription> description = describe_face(face.get());
    if (!description) return;
    description->postscript_name = std::move(postscript_name);
    db.entries.push_back(FontDbEntry{std::move(*description), std::move(bytes), index});
}

std::optional<FontData> load_face(const FontDbEntry& entry) {
    SharedBytes bytes;
    if (const auto* memory = std::get_if<SharedBytes>(&entry.source)) {
        if (!*memory) return std::nullopt;
        bytes = share(Bytes(**memory));
    } else {
        std::optional<Bytes> file = read_whole_file(std::get<std::string>(entry.source));
        if (!file) return std::nullopt;
        bytes = share(std::move(*file));
    }
    FontData font{std::move(bytes), entry.index};
    // A file changed since it was indexed may no longer hold the face.
    if (!face_is_usable(open_face(font).get())) return std::nullopt;
    return font;
}

}  // namespace corvanth
