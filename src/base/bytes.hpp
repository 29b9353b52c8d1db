// Byte buffers. Font files, pixels and lookup tables are immutable once built
// and shared by every holder; identity of a shared buffer is its address.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace corvanth {

using Bytes = std::vector<std::uint8_t>;
using SharedBytes = std::shared_ptr<const Bytes>;
using Floats = std::vector<float>;
using SharedFloats = std::shared_ptr<const Floats>;

inline SharedBytes share(Bytes bytes) {
    return std::make_shared<const Bytes>(std::move(bytes));
}
inline SharedFloats share(Floats values) {
    return std::make_shared<const Floats>(std::move(values));
}

}  // namespace corvanth
