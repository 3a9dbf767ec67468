/*
 * Maps zero-filled blocks aligned to huge pages on Linux; elsewhere the mapping call returns null
 * with mapped at 0 and the other two do nothing.
 */
#include "platform/huge_pages.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace quendo::platform {

void* map_huge_aligned(std::size_t bytes, std::size_t& mapped) {
    mapped = 0;
#if defined(__linux__)
    // Map a huge page more than needed, then give back the ends that do not line up.
    const std::size_t length = (bytes + huge_page_bytes - 1) / huge_page_bytes * huge_page_bytes;
    void* raw = mmap(nullptr, length + huge_page_bytes, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    // For 3 MiB, length is 4 MiB and 6 MiB are mapped; a start 1 MiB past a bound gives back 1 MiB
    // at each end.
    const std::uintptr_t aligned =
        (start + huge_page_bytes - 1) & ~(std::uintptr_t{huge_page_bytes} - 1);
    if (aligned > start) munmap(raw, aligned - start);
    const std::size_t tail = huge_page_bytes - (aligned - start);
    if (tail) munmap(reinterpret_cast<void*>(aligned + length), tail);
    mapped = length;
    return reinterpret_cast<void*>(aligned);
#else
    (void)bytes;
    return nullptr;
#endif
}

void unmap_huge_aligned(void* memory, std::size_t mapped) {
#if defined(__linux__)
    // Needs the length reported by map_huge_aligned: the bytes first asked for could leave the
    // rounded-up end mapped.
    munmap(memory, mapped);
#else
    (void)memory;
    (void)mapped;
#endif
}

void advise_huge_pages(void* memory, std::size_t mapped) {
#if defined(__linux__)
    // Only a hint: the result is ignored, since the memory works with ordinary pages too.
    madvise(memory, mapped, MADV_HUGEPAGE);
#else
    (void)memory;
    (void)mapped;
#endif
}

}  // namespace quendo::platform
