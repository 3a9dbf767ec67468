// Large zero-filled blocks mapped on huge-page bounds, for the tables that are kept from one
// search to the next. Where the system offers no such mapping the caller falls back to the
// heap.
#pragma once

#include <cstddef>

namespace quendo::platform {

// The size of a huge page, and the bound a mapping from map_huge_aligned starts on.
inline constexpr std::size_t huge_page_bytes = std::size_t{2} << 20;

// Zero-filled memory for `bytes`, rounded up to whole huge pages and starting on a huge-page
// bound; `mapped` receives the mapping's length. nullptr when the system cannot map it.
void* map_huge_aligned(std::size_t bytes, std::size_t& mapped);
// Gives back a mapping from map_huge_aligned.
void unmap_huge_aligned(void* memory, std::size_t mapped);
// Asks for huge pages behind the mapping's pages not yet touched.
void advise_huge_pages(void* memory, std::size_t mapped);

}  // namespace quendo::platform
