#include "tsume/table_alloc.h"

#include <array>
#include <cstdlib>
#include <mutex>

#include "platform/huge_pages.h"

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

namespace {

// The mappings tsume_table_alloc handed out, so that tsume_table_free gives back the whole
// mapping. A process holds a handful of such tables (the transposition table, the node hash,
// the mate results); when every record is taken, a table comes from the heap instead.
struct mapped_table {
    void* memory = nullptr;
    std::size_t mapped = 0;
};
std::array<mapped_table, 8> mapped_tables;
std::mutex mapped_tables_lock;

}  // namespace

void* tsume_table_alloc(std::size_t bytes) {
    if (injected_failure()) return nullptr;
    // The game search probes these tables at random at every node: on 4 KB pages nearly every
    // probe also misses the address cache. A table of a huge page or more is mapped on huge
    // pages, asked for at once since its owner clears it whole before use.
    if (bytes >= platform::huge_page_bytes) {
        const std::lock_guard<std::mutex> hold(mapped_tables_lock);
        for (mapped_table& t : mapped_tables) {
            if (t.memory) continue;
            std::size_t mapped = 0;
            void* memory = platform::map_huge_aligned(bytes, mapped);
            if (!memory) break;
            platform::advise_huge_pages(memory, mapped);
            t = {memory, mapped};
            return memory;
        }
    }
    return std::calloc(bytes ? bytes : 1, 1);
}

void tsume_table_free(void* block) {
    if (!block) return;
    {
        const std::lock_guard<std::mutex> hold(mapped_tables_lock);
        for (mapped_table& t : mapped_tables) {
            if (t.memory != block) continue;
            platform::unmap_huge_aligned(t.memory, t.mapped);
            t = {};
            return;
        }
    }
    std::free(block);
}

namespace {

void release(table_block& block) {
    if (block.mapped) {
        platform::unmap_huge_aligned(block.memory, block.mapped);
    } else {
        std::free(block.memory);
    }
    block = {.filled_when_fresh = block.filled_when_fresh};
}

void ask_huge_pages(table_block& block, void* memory) {
    platform::advise_huge_pages(memory, block.mapped);
    block.on_huge_pages = true;
}

// Zeroed memory for the block, mapped on huge-page bounds when it is large enough to fill
// them.
void* obtain(table_block& block, std::size_t bytes) {
    block.mapped = 0;
    if (bytes >= platform::huge_page_bytes) {
        if (void* memory = platform::map_huge_aligned(bytes, block.mapped)) {
            if (block.filled_when_fresh) ask_huge_pages(block, memory);
            return memory;
        }
    }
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
