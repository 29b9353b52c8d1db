// Why a data helper declined a request. The helpers of this folder refuse in
// two ways that callers must tell apart (an invalid value, or a result too
// large to allocate), so they carry the kind beside the message.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace corvanth::data {

enum class RefusalKind {
    InvalidValue,     // the request contradicts itself (a grid with too few values, ...)
    AllocationLimit,  // the result would pass the grid allocation limit
};

struct Refusal {
    RefusalKind kind;
    std::string message;
};

// The value of a data helper, or why it refused.
template <typename T>
using Refusable = std::variant<T, Refusal>;

inline Refusal invalid_value(std::string message) {
    return Refusal{RefusalKind::InvalidValue, std::move(message)};
}

}  // namespace corvanth::data
