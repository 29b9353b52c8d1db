#include "deflate_blocks.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <vector>

namespace corvanth::codec {

namespace {

// Least significant bit first, as deflate packs them. Reads past the end
// give zero bits and mark the reader overrun.
class BitReader {
public:
    explicit BitReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::size_t position() const { return bit_; }
    bool overrun() const { return bit_ > bytes_.size() * 8; }

    // The next n (at most 25) bits without consuming them. Away from the
    // end one unaligned load serves: a walk peeks once per symbol.
    std::uint32_t peek(unsigned n) const {
        const std::size_t byte = bit_ >> 3;
        std::uint64_t value = 0;
        if (std::endian::native == std::endian::little && byte + 8 <= bytes_.size()) {
            std::memcpy(&value, bytes_.data() + byte, 8);
        } else {
            for (std::size_t i = 0; i < 4; ++i)
                if (byte + i < bytes_.size()) value |= std::uint64_t(bytes_[byte + i]) << (8 * i);
        }
        return std::uint32_t(value >> (bit_ & 7)) & ((1u << n) - 1);
    }
    void skip(std::size_t n) { bit_ += n; }
    std::uint32_t bits(unsigned n) {
        const std::uint32_t value = peek(n);
        bit_ += n;
        return value;
    }
    void align() { bit_ = (bit_ + 7) & ~std::size_t(7); }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t bit_ = 0;
};

constexpr unsigned kMaxCodeBits = 15;

// A canonical Huffman code decoded through a primary table indexed by the
// next (up to) 10 input bits, which stays in the first-level cache, and
// subtables for the rarer longer codes, indexed by the bits after those.
// Each entry holds the symbol and its code length, or the subtable's index.
class HuffmanTable {
public:
    // False when the lengths do not form a usable code (over-subscribed).
    bool build(const std::uint8_t* lengths, unsigned count) {
        std::array<unsigned, kMaxCodeBits + 1> per_length{};
        max_bits_ = 0;
        for (unsigned s = 0; s < count; ++s) {
            per_length[lengths[s]]++;
            if (lengths[s] > max_bits_) max_bits_ = lengths[s];
        }
        per_length[0] = 0;
        int left = 1;
        for (unsigned len = 1; len <= kMaxCodeBits; ++len) {
            left = left * 2 - int(per_length[len]);
            if (left < 0) return false;
        }
        if (max_bits_ == 0) max_bits_ = 1;  // an empty code: every lookup is invalid
        primary_bits_ = std::min(max_bits_, kPrimaryBits);
        sub_bits_ = max_bits_ - primary_bits_;
        primary_.assign(std::size_t(1) << primary_bits_, kInvalid);
        sub_.clear();
        std::array<unsigned, kMaxCodeBits + 2> next_code{};
        unsigned code = 0;
        for (unsigned len = 1; len <= kMaxCodeBits; ++len) {
            code = (code + per_length[len - 1]) << 1;
            next_code[len] = code;
        }
        for (unsigned s = 0; s < count; ++s) {
            const unsigned len = lengths[s];
            if (len == 0) continue;
            const unsigned reversed = reverse(next_code[len]++, len);
            const std::uint32_t entry = s << 4 | len;
            if (len <= primary_bits_) {
                for (std::size_t i = reversed; i < primary_.size(); i += std::size_t(1) << len)
                    primary_[i] = entry;
                continue;
            }
            // The first primary_bits_ bits read pick the subtable, the rest
            // of the code (and any bits after it) the entry within it.
            const unsigned prefix = reversed & ((1u << primary_bits_) - 1);
            if (primary_[prefix] == kInvalid) {
                primary_[prefix] = kSubtable | std::uint32_t(sub_.size() >> sub_bits_) << 4;
                sub_.resize(sub_.size() + (std::size_t(1) << sub_bits_), kInvalid);
            }
            const std::size_t base = std::size_t((primary_[prefix] & ~kSubtable) >> 4) << sub_bits_;
            const unsigned rest_len = len - primary_bits_;
            for (std::size_t i = reversed >> primary_bits_; i < (std::size_t(1) << sub_bits_);
                 i += std::size_t(1) << rest_len)
                sub_[base + i] = entry;
        }
        return true;
    }

    // The next symbol, or -1 for a code the table does not have.
    int decode(BitReader& in) const {
        const std::uint32_t bits = in.peek(max_bits_);
        std::uint32_t entry = primary_[bits & ((1u << primary_bits_) - 1)];
        if (entry != kInvalid && (entry & kSubtable))
            entry = sub_[(std::size_t((entry & ~kSubtable) >> 4) << sub_bits_) + (bits >> primary_bits_)];
        if (entry == kInvalid) return -1;
        in.skip(entry & 15);
        return int(entry >> 4);
    }

private:
    static constexpr unsigned kPrimaryBits = 10;
    static constexpr std::uint32_t kInvalid = 0xFFFFFFFFu;
    static constexpr std::uint32_t kSubtable = 0x80000000u;
    static unsigned reverse(unsigned code, unsigned len) {
        unsigned out = 0;
        for (unsigned i = 0; i < len; ++i) out |= ((code >> i) & 1u) << (len - 1 - i);
        return out;
    }
    std::vector<std::uint32_t> primary_, sub_;
    unsigned max_bits_ = 1, primary_bits_ = 1, sub_bits_ = 0;
};

constexpr std::array<std::uint8_t, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                       2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<std::uint8_t, 30> kDistanceExtra = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                         6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Symbols up to the end of the block; false on a code that cannot occur.
bool skip_compressed_block(BitReader& in, const HuffmanTable& literals, const HuffmanTable& distances) {
    for (;;) {
        const int symbol = literals.decode(in);
        if (symbol < 0 || in.overrun()) return false;
        if (symbol < 256) continue;
        if (symbol == 256) return true;
        const int length_code = symbol - 257;
        if (length_code >= int(kLengthExtra.size())) return false;
        in.skip(kLengthExtra[std::size_t(length_code)]);
        const int distance = distances.decode(in);
        if (distance < 0 || distance >= int(kDistanceExtra.size())) return false;
        in.skip(kDistanceExtra[std::size_t(distance)]);
    }
}

bool fixed_tables(HuffmanTable& literals, HuffmanTable& distances) {
    std::array<std::uint8_t, 288> lit{};
    for (unsigned s = 0; s < 288; ++s) lit[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
    std::array<std::uint8_t, 30> dist{};
    dist.fill(5);
    return literals.build(lit.data(), 288) && distances.build(dist.data(), 30);
}

bool dynamic_tables(BitReader& in, HuffmanTable& literals, HuffmanTable& distances) {
    static constexpr std::array<std::uint8_t, 19> kOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                            11, 4,  12, 3, 13, 2, 14, 1, 15};
    const unsigned literal_count = in.bits(5) + 257;
    const unsigned distance_count = in.bits(5) + 1;
    const unsigned length_code_count = in.bits(4) + 4;
    if (literal_count > 286 || distance_count > 30) return false;
    std::array<std::uint8_t, 19> code_lengths{};
    for (unsigned i = 0; i < length_code_count; ++i) code_lengths[kOrder[i]] = std::uint8_t(in.bits(3));
    HuffmanTable length_code;
    if (!length_code.build(code_lengths.data(), 19)) return false;

    std::array<std::uint8_t, 286 + 30> lengths{};
    const unsigned total = literal_count + distance_count;
    for (unsigned i = 0; i < total;) {
        const int symbol = length_code.decode(in);
        if (symbol < 0 || in.overrun()) return false;
        if (symbol < 16) {
            lengths[i++] = std::uint8_t(symbol);
            continue;
        }
        unsigned repeat;
        std::uint8_t value = 0;
        if (symbol == 16) {
            if (i == 0) return false;
            value = lengths[i - 1];
            repeat = 3 + in.bits(2);
        } else if (symbol == 17) {
            repeat = 3 + in.bits(3);
        } else {
            repeat = 11 + in.bits(7);
        }
        if (i + repeat > total) return false;
        for (unsigned k = 0; k < repeat; ++k) lengths[i++] = value;
    }
    if (lengths[256] == 0) return false;  // a block must be able to end
    return literals.build(lengths.data(), literal_count) &&
           distances.build(lengths.data() + literal_count, distance_count);
}

}  // namespace

std::optional<DeflateExtent> walk_deflate_blocks(std::span<const std::uint8_t> stream) {
    BitReader in(stream);
    HuffmanTable literals, distances;
    for (;;) {
        const std::size_t start = in.position();
        const bool final_block = in.bits(1) != 0;
        const unsigned type = in.bits(2);
        if (type == 0) {
            in.align();
            const std::uint32_t length = in.bits(16);
            const std::uint32_t complement = in.bits(16);
            if ((length ^ 0xFFFFu) != complement) return std::nullopt;
            in.skip(std::size_t(length) * 8);
        } else if (type == 1 || type == 2) {
            const bool tables = type == 1 ? fixed_tables(literals, distances)
                                          : dynamic_tables(in, literals, distances);
            if (!tables || !skip_compressed_block(in, literals, distances)) return std::nullopt;
        } else {
            return std::nullopt;
        }
        if (in.overrun()) return std::nullopt;
        if (final_block) return DeflateExtent{start, in.position()};
    }
}

bool end_with_sync_flush(Bytes& stream) {
    const std::optional<DeflateExtent> extent = walk_deflate_blocks(stream);
    if (!extent) return false;
    stream[extent->last_block_bit >> 3] &= std::uint8_t(~(1u << (extent->last_block_bit & 7)));
    // The empty stored block: three zero header bits at the end bit, zero
    // padding to the byte boundary, then LEN 0 and NLEN 0xFFFF.
    const std::size_t header_end = extent->end_bit + 3;
    stream.resize((header_end + 7) / 8, 0);
    const std::size_t end_byte = extent->end_bit >> 3;
    if (end_byte < stream.size()) {
        stream[end_byte] &= std::uint8_t((1u << (extent->end_bit & 7)) - 1);
        for (std::size_t i = end_byte + 1; i < stream.size(); ++i) stream[i] = 0;
    }
    stream.insert(stream.end(), {0x00, 0x00, 0xFF, 0xFF});
    return true;
}

}  // namespace corvanth::codec
