// Memory kept from large answer texts once they have been sent, so the next
// large text is written into pages the process has touched before.
//
// On a desktop machine most of the cost of writing a text of a hundred
// megabytes into new memory is the kernel handing out and clearing its
// pages, not the writing itself. Whoever sends a text hands it back here
// when the last byte has gone; the writer of the next large text takes it.
// Texts under `kept_text_min_bytes` are left to the allocator, which reuses
// small blocks well by itself.
#pragma once

#include <cstddef>
#include <string>

namespace qvl::json {

//! Texts smaller than this are never kept.
inline constexpr std::size_t kept_text_min_bytes = std::size_t{1} << 20;
//! At most this many buffers are kept at once.
inline constexpr std::size_t kept_text_max_count = 2;
//! At most this much memory is kept in all (a buffer that would exceed it
//! is freed), so one huge answer does not hold memory for good.
inline constexpr std::size_t kept_text_max_bytes = std::size_t{512} << 20;

//! An empty text with room for at least `bytes`: the smallest kept buffer
//! large enough when there is one, else new memory.
std::string text_buffer(std::size_t bytes);

//! Keeps the memory of a text that is no longer needed for a later
//! `text_buffer`; a small text, or one beyond the limits, is simply freed.
void recycle_text(std::string text);

//! The memory kept now, in bytes of capacity.
std::size_t kept_text_bytes();

}  // namespace qvl::json
