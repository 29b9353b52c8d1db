#include "collection_face.hpp"

#include <algorithm>
#include <vector>

#include "font_table.hpp"

namespace corvanth {

namespace {

constexpr std::uint32_t kTagCollection = 0x74746366;  // 'ttcf'
constexpr std::uint32_t kTagHead = 0x68656164;        // 'head'
constexpr std::uint32_t kChecksumMagic = 0xB1B0AFBA;
constexpr std::size_t kTableRecordSize = 16;
constexpr std::size_t kSfntHeaderSize = 12;
constexpr std::size_t kHeadAdjustmentOffset = 8;

struct TableRecord {
    std::uint32_t tag, checksum, offset, length;
};

void put_u32(Bytes& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = std::uint8_t(v >> (24 - 8 * i));
}

// The OpenType checksum: the sum of big-endian 32-bit words, the last one
// padded with zeros.
std::uint32_t checksum(const Bytes& data) {
    const FontTable table(data.data(), data.size());
    std::uint32_t sum = 0;
    for (std::size_t at = 0; at < data.size(); at += 4) {
        std::uint32_t word = 0;
        for (std::size_t k = 0; k < 4; ++k) word = word << 8 | table.u8(at + k);
        sum += word;
    }
    return sum;
}

}  // namespace

bool is_font_collection(std::span<const std::uint8_t> file) {
    return FontTable(file.data(), file.size()).u32(0) == kTagCollection;
}

std::optional<Bytes> collection_face_file(std::span<const std::uint8_t> file,
                                          std::uint32_t index) {
    const FontTable ttc(file.data(), file.size());
    if (!is_font_collection(file) || index >= ttc.u32(8)) return std::nullopt;
    const std::size_t face = ttc.u32(12 + 4 * std::size_t(index));
    const std::uint16_t table_count = ttc.u16(face + 4);
    if (!ttc.has(face, kSfntHeaderSize + kTableRecordSize * table_count)) return std::nullopt;

    std::vector<TableRecord> tables(table_count);
    std::size_t size = kSfntHeaderSize + kTableRecordSize * table_count;
    for (std::size_t i = 0; i < table_count; ++i) {
        const std::size_t at = face + kSfntHeaderSize + kTableRecordSize * i;
        tables[i] = {ttc.u32(at), ttc.u32(at + 4), ttc.u32(at + 8), ttc.u32(at + 12)};
        if (!ttc.has(tables[i].offset, tables[i].length)) return std::nullopt;
        size += (std::size_t(tables[i].length) + 3) & ~std::size_t(3);
    }
    // A face's tables are distinct parts of the file; records that repeat
    // one table over and over would make a file far larger than the input.
    if (size > file.size() + kSfntHeaderSize + kTableRecordSize * table_count + 3 * table_count)
        return std::nullopt;

    // The face's header (version, count and search fields) stays as it is;
    // the records get the new offsets; the tables follow in record order.
    Bytes out(size, 0);
    for (std::size_t k = 0; k < kSfntHeaderSize; ++k) out[k] = ttc.u8(face + k);
    std::size_t next = kSfntHeaderSize + kTableRecordSize * table_count;
    std::optional<std::size_t> head;
    for (std::size_t i = 0; i < table_count; ++i) {
        const TableRecord& t = tables[i];
        const std::size_t record = kSfntHeaderSize + kTableRecordSize * i;
        put_u32(out, record, t.tag);
        put_u32(out, record + 4, t.checksum);
        put_u32(out, record + 8, static_cast<std::uint32_t>(next));
        put_u32(out, record + 12, t.length);
        std::copy(file.begin() + t.offset, file.begin() + t.offset + t.length, out.begin() + next);
        if (t.tag == kTagHead && t.length >= kHeadAdjustmentOffset + 4) head = next;
        next += (std::size_t(t.length) + 3) & ~std::size_t(3);
    }
    if (head) {
        put_u32(out, *head + kHeadAdjustmentOffset, 0);
        put_u32(out, *head + kHeadAdjustmentOffset, kChecksumMagic - checksum(out));
    }
    return out;
}

}  // namespace corvanth
