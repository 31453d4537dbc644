// Large pages for a large buffer about to be filled (a call's body, the
// bytes decoded from one).
//
// Memory the process has not touched before costs a page fault for every
// 4 KiB written into it, and on some machines (virtual ones above all) each
// fault costs tens of microseconds: filling a fresh 64 MiB call body took
// half a second that way, longer than receiving it. Asked for large pages,
// the kernel maps such a buffer in 2 MiB steps, 512 times fewer faults.
// It is only a hint: where the kernel does not offer large pages, nothing
// changes.
#pragma once

#include <cstddef>

namespace qvl::json {

//! Buffers smaller than this are left as they are.
inline constexpr std::size_t large_page_min_bytes = std::size_t{2} << 20;

//! Asks for large pages for the whole pages within `bytes` at `data`,
//! when there are at least `large_page_min_bytes` of them.
void ask_for_large_pages(void* data, std::size_t bytes);

}  // namespace qvl::json
