/*
 * Collects numbered object bodies and writes them as one PDF file. reserve() hands out numbers
 * before any body exists, so objects can refer to each other in any order. put() or put_stream()
 * then fills each slot, and serialise() refuses to write until every reserved slot is filled,
 * building the cross-reference table from the byte offsets it records while writing.
 */
#include "pdf_objects.hpp"

#include <cstdio>

#include "pdf_number.hpp"
#include "zlib_stream.hpp"

namespace corvanth::pdf {

namespace {

void append_text(Bytes& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

}  // namespace

std::uint32_t ObjectTable::reserve() {
    bodies_.emplace_back();
    filled_.push_back(false);
    // The size after the push is the new number, so numbers start at 1 and object n lives at index
    // n - 1.
    return static_cast<std::uint32_t>(bodies_.size());
}

void ObjectTable::put(std::uint32_t number, std::string_view body) {
    // at() throws std::out_of_range for 0 or for a number never reserved, before filled_ is
    // touched.
    Bytes& slot = bodies_.at(number - 1);
    slot.assign(body.begin(), body.end());
    filled_[number - 1] = true;
}

void ObjectTable::put_stream(std::uint32_t number, std::string_view entries,
                             const std::uint8_t* data, std::size_t length) {
    // The data is compressed first, because /Length must give the compressed byte count.
    const Bytes compressed = codec::deflate_parallel(data, length);
    std::string head = "<<";
    head += entries;
    head += " /Length ";
    append_uint(head, compressed.size());
    head += " /Filter /FlateDecode>>\nstream\n";
    Bytes& slot = bodies_.at(number - 1);
    slot.clear();
    slot.reserve(head.size() + compressed.size() + 16);
    append_text(slot, head);
    slot.insert(slot.end(), compressed.begin(), compressed.end());
    append_text(slot, "\nendstream");
    filled_[number - 1] = true;
}

bool ObjectTable::serialise(Bytes& out, std::uint32_t root,
                            std::optional<std::uint32_t> info) const {
    for (const bool filled : filled_)
        if (!filled) return false;
    // A single up-front allocation: room for header and trailer, plus about 48 bytes per object
    // for its "n 0 obj" line, endobj and xref entry.
    std::size_t total = 64 + bodies_.size() * 48;
    for (const Bytes& body : bodies_) total += body.size();
    out.clear();
    out.reserve(total);
    // The comment of four high bytes marks the file as binary for transfer tools.
    append_text(out, "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n");
    std::vector<std::size_t> offsets(bodies_.size());
    std::string line;
    for (std::size_t i = 0; i < bodies_.size(); ++i) {
        // The cross-reference entry must point at the "n 0 obj" line, so the offset is taken
        // before that line is written.
        offsets[i] = out.size();
        line.clear();
        append_uint(line, i + 1);
        line += " 0 obj\n";
        append_text(out, line);
        out.insert(out.end(), bodies_[i].begin(), bodies_[i].end());
        append_text(out, "\nendobj\n");
    }
    const std::size_t xref = out.size();
    line = "xref\n0 ";
    // The count includes object 0, the free head entry written next, so three objects give 4;
    // /Size below uses the same count.
    append_uint(line, bodies_.size() + 1);
    line += "\n0000000000 65535 f \n";
    append_text(out, line);
    for (const std::size_t offset : offsets) {
        char entry[24];
        // Each entry is exactly 20 bytes (ten digits, a space, five zeros, a space, n, a space,
        // newline), the fixed width the table format requires.
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
        append_text(out, entry);
    }
    line = "trailer\n<</Size ";
    append_uint(line, bodies_.size() + 1);
    line += " /Root ";
    append_ref(line, root);
    if (info) {
        line += " /Info ";
        append_ref(line, *info);
    }
    line += ">>\nstartxref\n";
    append_uint(line, xref);
    line += "\n%%EOF\n";
    append_text(out, line);
    return true;
}

void append_ref(std::string& out, std::uint32_t number) {
    append_uint(out, number);
    out += " 0 R";
}

}  // namespace corvanth::pdf
