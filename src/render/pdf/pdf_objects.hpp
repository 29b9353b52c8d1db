// The numbered objects of one PDF file and its serialisation: header, the
// objects in number order, the cross-reference table and the trailer.
// Every stream is compressed with the codec's deflate (level 6).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bytes.hpp"

namespace corvanth::pdf {

class ObjectTable {
public:
    // A new object number (from 1); its body must be put before serialise().
    std::uint32_t reserve();

    // The body of object `number`: any PDF object in text.
    void put(std::uint32_t number, std::string_view body);

    // A stream object: `entries` are the dictionary's own entries (without
    // << >>); /Length and /Filter /FlateDecode are added.
    void put_stream(std::uint32_t number, std::string_view entries, const std::uint8_t* data,
                    std::size_t length);

    std::uint32_t add(std::string_view body) {
        const std::uint32_t n = reserve();
        put(n, body);
        return n;
    }
    std::uint32_t add_stream(std::string_view entries, const std::uint8_t* data,
                             std::size_t length) {
        const std::uint32_t n = reserve();
        put_stream(n, entries, data, length);
        return n;
    }

    // The whole file. `info` is the number of the document information
    // dictionary, if any. Fails when an object was reserved but never put.
    bool serialise(Bytes& out, std::uint32_t root, std::optional<std::uint32_t> info) const;

private:
    std::vector<Bytes> bodies_;  // object n is bodies_[n - 1], without "n 0 obj"
    std::vector<bool> filled_;
};

// "n 0 R"
void append_ref(std::string& out, std::uint32_t number);

}  // namespace corvanth::pdf
