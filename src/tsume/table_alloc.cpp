#include "tsume/table_alloc.h"

#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace quendo {

namespace {
int alloc_failure_countdown = -1;

// The test hook's verdict on one more allocation.
bool injected_failure() {
    if (alloc_failure_countdown == 0) {
        alloc_failure_countdown = -1;
        return true;
    }
    if (alloc_failure_countdown > 0) --alloc_failure_countdown;
    return false;
}
}  // namespace

std::uint32_t clamp_table_entries(std::int64_t requested) {
    constexpr std::int64_t lowest = 0x10000;
    constexpr std::int64_t highest = 0x4000000;
    std::int64_t n = requested < lowest ? lowest : requested > highest ? highest : requested;
    std::uint32_t p = 1;
    while (static_cast<std::int64_t>(p) * 2 <= n) p *= 2;
    return p;
}

void* tsume_table_alloc(std::size_t bytes) {
    if (injected_failure()) return nullptr;
    return std::calloc(bytes ? bytes : 1, 1);
}

void tsume_table_free(void* block) {
    std::free(block);
}

namespace {

constexpr std::size_t huge_page_bytes = std::size_t{2} << 20;

void release(table_block& block) {
#if defined(__linux__)
    if (block.mapped) {
        munmap(block.memory, block.mapped);
        block = {.filled_when_fresh = block.filled_when_fresh};
        return;
    }
#endif
    std::free(block.memory);
    block = {.filled_when_fresh = block.filled_when_fresh};
}

void ask_huge_pages(table_block& block, void* memory) {
#if defined(__linux__)
    madvise(memory, block.mapped, MADV_HUGEPAGE);
#endif
    block.on_huge_pages = true;
}

// Zeroed memory for the block, mapped on huge-page bounds when it is large enough to fill
// them.
void* obtain(table_block& block, std::size_t bytes) {
#if defined(__linux__)
    if (bytes >= huge_page_bytes) {
        // Map a huge page more than needed, then give back the ends that do not line up.
        const std::size_t length =
            (bytes + huge_page_bytes - 1) / huge_page_bytes * huge_page_bytes;
        void* raw = mmap(nullptr, length + huge_page_bytes, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (raw != MAP_FAILED) {
            const auto start = reinterpret_cast<std::uintptr_t>(raw);
            const std::uintptr_t aligned =
                (start + huge_page_bytes - 1) & ~(std::uintptr_t{huge_page_bytes} - 1);
            if (aligned > start) munmap(raw, aligned - start);
            const std::size_t tail = huge_page_bytes - (aligned - start);
            if (tail) munmap(reinterpret_cast<void*>(aligned + length), tail);
            void* memory = reinterpret_cast<void*>(aligned);
            block.mapped = length;
            if (block.filled_when_fresh) ask_huge_pages(block, memory);
            return memory;
        }
    }
#endif
    block.mapped = 0;
    return std::calloc(bytes ? bytes : 1, 1);
}

}  // namespace

void* tsume_table_acquire(table_block& block, std::size_t bytes, bool& fresh) {
    fresh = false;
    if (injected_failure()) return nullptr;
    if (block.memory && block.bytes == bytes) {
        // Taken again: from now on the pages it has not touched yet come as huge pages.
        if (block.mapped && !block.on_huge_pages) ask_huge_pages(block, block.memory);
        return block.memory;
    }
    release(block);
    block.memory = obtain(block, bytes);
    block.bytes = block.memory ? bytes : 0;
    fresh = true;
    return block.memory;
}

void tsume_inject_alloc_failure(int successes) {
    alloc_failure_countdown = successes;
}

}  // namespace quendo
