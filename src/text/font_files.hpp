// Reading font files from disk without trusting them: only regular files are
// read (a FIFO or device named like a font never blocks or hangs the scan),
// and every offset is checked against the file's size.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bytes.hpp"
#include "face_description.hpp"

namespace corvanth {

// The whole file, or nothing when it is not a readable regular file.
std::optional<Bytes> read_whole_file(const std::string& path);

// The description of every face of a font file or collection, with its face
// index. Faces whose tables cannot be read are left out.
std::vector<std::pair<std::uint32_t, FaceDescription>> describe_font_file(const std::string& path);

// Whether a file name has one of the font file endings: ttf, TTF, ttc, TTC,
// otf, OTF, otc, OTC.
bool has_font_file_ending(const std::string& name);

// Calls visit(path) for every font file under the directories, in their
// order: files of one directory in name order, then its subdirectories. Each
// directory is walked once, so repeated entries and symbolic link loops end.
void for_each_font_file(const std::vector<std::string>& dirs,
                        const std::function<void(const std::string&)>& visit);

}  // namespace corvanth
