// Giving a large buffer back to the system takes about a tenth of a second
// per gigabyte of small pages. Work that stops early (cancelled by Ctrl-C)
// hands its large buffers to a thread of their own for that, so that the
// interrupt need not wait for it. That thread gives the pages back in
// pieces first: while the system unmaps memory no other thread of the
// process can map or unmap any, and unmapping a gigabyte at once would make
// every allocation of the interrupted call's way out wait for it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <system_error>
#include <thread>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#include "bytes.hpp"

namespace corvanth {

// Gives the whole pages inside [data, data + bytes) back to the system, a
// few megabytes at a time; they read as zeros if touched again.
inline void give_back_in_pieces(std::uint8_t* data, std::size_t bytes) {
#if defined(__linux__)
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    constexpr std::uintptr_t kPiece = std::uintptr_t(16) << 20;
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (start + page - 1) / page * page;
    const std::uintptr_t last = (start + bytes) / page * page;
    for (std::uintptr_t at = first; at < last; at += kPiece)
        madvise(reinterpret_cast<void*>(at), std::min(kPiece, last - at), MADV_DONTNEED);
#else
    (void)data;
    (void)bytes;
#endif
}

// Frees `bytes` on a detached thread when it is large enough to be worth
// one; otherwise, or when no thread can be started, `bytes` is freed here.
inline void release_in_background(Bytes&& bytes) {
    constexpr std::size_t kWorthAThread = std::size_t(64) << 20;
    Bytes owned = std::move(bytes);
    if (owned.capacity() < kWorthAThread) return;
    try {
        std::thread([buffer = std::move(owned)]() mutable {
            give_back_in_pieces(buffer.data(), buffer.capacity());
            Bytes().swap(buffer);
        }).detach();
    } catch (const std::system_error&) {
        // No thread to spare: freed on return.
    }
}

}  // namespace corvanth
