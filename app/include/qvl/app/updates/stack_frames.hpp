// The stack of the running thread as a crash report carries it: one frame
// per return address, outermost first, each naming the module it lies in
// and where that module was loaded, the function where the module's symbol
// table names it, and whether the frame is the program's own. A Linux layer
// over glibc's backtrace and the dynamic loader's dladdr; what the frames
// hold is scrubbed with every report before it is sent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "qvl/app/updates/crash_event.hpp"

namespace qvl::app::updates {

//! The most frames a report carries.
inline constexpr std::size_t max_stack_frames = 64;

//! The calling thread's stack, outermost first, without the innermost
//! `skip` frames (those of the code that reports).
std::vector<StackFrame> current_stack_frames(std::size_t skip);

//! The address as a report writes it: "0x" and lower-case hexadecimal.
std::string address_text(std::uintptr_t address);

}  // namespace qvl::app::updates
