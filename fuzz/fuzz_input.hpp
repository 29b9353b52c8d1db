// Reads a fuzzer's byte string as a stream of choices: small counts, picks
// from lists, numbers (extremes and non-finite values as often as ordinary
// ones) and strings. Reading past the end gives zeros, so every input is a
// complete program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace corvanth::fuzz {

class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool empty() const { return pos_ >= size_; }
    std::size_t remaining() const { return empty() ? 0 : size_ - pos_; }

    std::uint8_t byte() { return empty() ? 0 : data_[pos_++]; }
    bool flag() { return byte() & 1; }

    std::uint32_t u32() {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v = (v << 8) | byte();
        return v;
    }

    // A value in [0, bound); 0 when bound is 0.
    std::size_t below(std::size_t bound) {
        if (bound == 0) return 0;
        if (bound <= 256) return byte() % bound;
        return u32() % bound;
    }

    template <typename T, std::size_t N>
    const T& pick(const T (&choices)[N]) {
        return choices[below(N)];
    }

    // Mostly small numbers a figure holds, often the values that break
    // arithmetic, sometimes any bit pattern at all.
    double number() {
        static constexpr double kSpecial[] = {
            0.0, -0.0, 1.0, -1.0, 0.5, 1e-300, 5e-324, -5e-324, 1e15, 1e18, -1e18, 1e300,
            -1e300, std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
            std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
            std::numeric_limits<double>::quiet_NaN(), 2147483648.0, 4294967296.0,
            9.2233720368547758e18, 1.7e18, 1e-9, 0.1};
        const std::uint8_t kind = byte();
        if (kind < 128) return double(std::int16_t((kind << 8) | byte())) / 64.0;
        if (kind < 200) return kSpecial[byte() % std::size(kSpecial)];
        if (kind < 230) return double(byte()) * 4.0 - 16.0;
        std::uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) bits = (bits << 8) | byte();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }

    // A number in points on a page of about `extent`, sometimes any number.
    double coordinate(double extent) {
        const std::uint8_t kind = byte();
        if (kind < 200) return double(byte() | (std::uint32_t(byte()) << 8)) / 65535.0 * extent;
        return number();
    }

    // A size of something drawn on a page of about `extent`: mostly within
    // it, sometimes degenerate (zero, negative, tiny, not finite) but never
    // huge, so that what is sized by it (resampled images) stays cheap.
    double size(double extent) {
        static constexpr double kDegenerate[] = {
            0.0, -0.0, 1e-300, -1.0, std::numeric_limits<double>::quiet_NaN(),
            std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
        if (byte() < 230) return double(byte()) / 255.0 * extent * 1.5 - extent * 0.25;
        return kDegenerate[byte() % std::size(kDegenerate)];
    }

    float number32() { return float(number()); }

    std::vector<double> numbers(std::size_t max_count) {
        std::vector<double> out(below(max_count + 1));
        for (double& v : out) v = number();
        return out;
    }

    // Up to max_bytes raw bytes, as they are (not necessarily UTF-8).
    std::string bytes(std::size_t max_bytes) {
        const std::size_t n = std::min(below(max_bytes + 1), remaining());
        std::string out(reinterpret_cast<const char*>(data_ + pos_), n);
        pos_ += n;
        return out;
    }

    // The rest of the input.
    std::string rest() {
        std::string out(reinterpret_cast<const char*>(data_ + pos_), remaining());
        pos_ = size_;
        return out;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

}  // namespace corvanth::fuzz
