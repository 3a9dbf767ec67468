#include "tsume/table_alloc.h"

#include <cstdlib>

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

void* tsume_table_acquire(table_block& block, std::size_t bytes, bool& fresh) {
    fresh = false;
    if (injected_failure()) return nullptr;
    if (block.memory && block.bytes == bytes) return block.memory;
    std::free(block.memory);
    block.memory = std::calloc(bytes ? bytes : 1, 1);
    block.bytes = block.memory ? bytes : 0;
    fresh = true;
    return block.memory;
}

void tsume_inject_alloc_failure(int successes) {
    alloc_failure_countdown = successes;
}

}  // namespace quendo
