// Allocation of the solver tables: sizes come from the memory settings, are clamped to a
// sane range before anything is allocated, and a failed allocation is an answer, never an
// exception. Tests can make the next allocations fail.
//
// A table's memory is kept from one solve to the next (table_block), and the table notes
// which chunks of its entries a solve walked (touched_chunks), so that the next solve clears
// only those: a small solve then costs neither the allocation, nor the page faults of fresh
// memory, nor a pass over megabytes it never looked at.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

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

// The memory one table keeps between solves. Blocks of a few megabytes are mapped on huge
// pages where the system offers them: a solve then faults in two pages of a 4 MB table, not a
// thousand, and a probe's random walk misses the address cache less. A huge page is zeroed
// whole when first touched, so a table whose owner fills it when fresh asks for them at once
// (filled_when_fresh); one taken as zeroed memory and probed at random asks for them only when
// it is taken again, so a single small solve zeroes the few small pages it touches rather than
// a huge page per probe.
struct table_block {
    bool filled_when_fresh = false;
    void* memory = nullptr;
    std::size_t bytes = 0;
    std::size_t mapped = 0;  // length of the mapping when the block was mapped, else 0
    bool on_huge_pages = false;
};

// The block's memory for `bytes`: the kept memory when it has that size (`fresh` false, its
// contents as the last user left them), else new zero-filled memory (`fresh` true; memory of
// another size is given back first). nullptr when it cannot be had or a test asked for a
// failure (each call counts as one allocation for the test hook); kept memory stays kept.
void* tsume_table_acquire(table_block& block, std::size_t bytes, bool& fresh);

// Which chunks of a table's entries have been walked since the last clear. A walk notes the
// chunks of its span (home slot down to its last slot) when it starts; a clear fills just
// those chunks with empty entries. Chunks are larger than any walk's span, so a walk notes at
// most two.
class touched_chunks {
  public:
    static constexpr unsigned chunk_shift = 10;
    static constexpr std::uint32_t chunk_entries = 1u << chunk_shift;

    // A table of `entries` entries, nothing touched.
    void reset(std::uint32_t entries) {
        entries_ = entries;
        marks_.assign((entries + chunk_entries - 1) >> chunk_shift, 0);
    }
    // The span of a walk: entries `low` to `high` (low <= high, high - low < chunk_entries).
    void touch(std::uint32_t low, std::uint32_t high) {
        marks_[low >> chunk_shift] = 1;
        marks_[high >> chunk_shift] = 1;
    }
    void touch_all() { std::memset(marks_.data(), 1, marks_.size()); }
    // Calls fill(first, count) for every touched chunk, then forgets them.
    template <typename Fill>
    void clear(Fill fill) {
        for (std::size_t c = 0; c < marks_.size(); ++c) {
            if (!marks_[c]) continue;
            const std::uint32_t first = static_cast<std::uint32_t>(c) << chunk_shift;
            const std::uint32_t rest = entries_ - first;
            fill(first, rest < chunk_entries ? rest : chunk_entries);
            marks_[c] = 0;
        }
    }

  private:
    std::vector<std::uint8_t> marks_;
    std::uint32_t entries_ = 0;
};

}  // namespace quendo
