// Bounds-checked big-endian reads from one font table. A field that lies
// beyond the end of the table reads as 0, so short tables need no special case.
#pragma once

#include <cstddef>
#include <cstdint>

namespace corvanth {

class FontTable {
public:
    FontTable() = default;
    FontTable(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::size_t size() const { return size_; }
    const std::uint8_t* data() const { return data_; }
    bool has(std::size_t offset, std::size_t length) const {
        return offset <= size_ && length <= size_ - offset;
    }

    std::uint8_t u8(std::size_t offset) const { return has(offset, 1) ? data_[offset] : 0; }
    std::uint16_t u16(std::size_t offset) const {
        if (!has(offset, 2)) return 0;
        return std::uint16_t(data_[offset] << 8 | data_[offset + 1]);
    }
    std::int16_t i16(std::size_t offset) const { return static_cast<std::int16_t>(u16(offset)); }
    std::uint32_t u32(std::size_t offset) const {
        if (!has(offset, 4)) return 0;
        return std::uint32_t(data_[offset]) << 24 | std::uint32_t(data_[offset + 1]) << 16 |
               std::uint32_t(data_[offset + 2]) << 8 | std::uint32_t(data_[offset + 3]);
    }
    // The part from offset to the end (empty when offset is past the end).
    FontTable from(std::size_t offset) const {
        return offset < size_ ? FontTable(data_ + offset, size_ - offset) : FontTable();
    }

private:
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace corvanth
