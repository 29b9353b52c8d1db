// Large freshly allocated buffers are filled page fault by page fault; with
// transparent huge pages in "madvise" mode (the common default) a 2 MiB page
// per fault instead of 4 KiB makes filling them several times faster.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace corvanth {

// Asks for huge pages on the whole 2 MiB pages inside [data, data + bytes),
// before they are first touched. Only a hint: nothing changes where the
// system declines it, and small buffers are left alone.
inline void advise_huge_pages(void* data, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kHugePage = std::uintptr_t(2) << 20;
    if (bytes < 2 * kHugePage) return;
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t last = (start + bytes) & ~(kHugePage - 1);
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

}  // namespace corvanth
