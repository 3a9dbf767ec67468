// Allocation of the solver tables: sizes come from the memory settings, are clamped to a
// sane range before anything is allocated, and a failed allocation is an answer, never an
// exception. Tests can make the next allocations fail.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quendo {

// Entry counts of the mate tables: clamped to 0x10000..0x4000000 and rounded down to a
// power of two, so the index mask is count - 1.
std::uint32_t clamp_table_entries(std::int64_t requested);

// Zero-filled memory for a table, or nullptr when it cannot be had (or a test asked for a
// failure). Free with tsume_table_free.
void* tsume_table_alloc(std::size_t bytes);
void tsume_table_free(void* block);

// Test hook: the allocation after `successes` more successful ones fails; -1 (the default)
// never fails on purpose.
void tsume_inject_alloc_failure(int successes);

}  // namespace quendo
