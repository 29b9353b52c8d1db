// The host font database: every face found in the host's font directories
// plus the four built-in Liberation Sans faces, and the best-match query.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "bytes.hpp"
#include "face_description.hpp"
#include "scene.hpp"

namespace corvanth {

struct FontDbEntry {
    FaceDescription face;
    std::variant<SharedBytes, std::string> source;  // bytes in memory, or a file path
    std::uint32_t index = 0;                        // face index in the file
};

struct FontDb {
    std::vector<FontDbEntry> entries;
};

struct FaceQuery {
    std::string_view family;
    std::uint16_t weight = 400;
    std::uint16_t width = 5;
    FontStyle style = FontStyle::Normal;
};

// The database of this process, built on first use from the host's
// fontconfig configuration (see host_font_dirs.hpp); never rebuilt.
const FontDb& font_db();

// Adds every face of every font file under the directories, in order
// (files of one directory sorted by name, subdirectories followed).
void add_font_dirs(FontDb& db, const std::vector<std::string>& dirs);

// Adds every face of one font file; a file that cannot be read adds nothing.
void add_font_file(FontDb& db, const std::string& path);

// Adds the faces of an in-memory font under a PostScript name of our own.
void add_memory_face(FontDb& db, SharedBytes bytes, std::uint32_t index,
                     std::string postscript_name);

// The entry that best answers the query by the CSS matching order (width,
// then style, then weight) among the entries one of whose family names equals
// the requested name byte for byte; nullptr when no entry has the name.
const FontDbEntry* query_face(const FontDb& db, const FaceQuery& query);

// The entry's bytes: a fresh copy of in-memory bytes, or the whole file read
// anew. Nothing when the file cannot be read or the bytes hold no usable face.
std::optional<FontData> load_face(const FontDbEntry& entry);

}  // namespace corvanth
