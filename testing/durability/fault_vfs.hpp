// A test VFS that stands in for SQLite's default one and makes one chosen
// input/output call fail: the N-th call of xRead, xWrite, xSync or
// xTruncate, counted over every file SQLite opens meanwhile (tree, log,
// journals, temporary databases). Writes fail as a full disk
// (SQLITE_FULL), the others as the matching I/O error. Everything else is
// passed to the default VFS unchanged.
#pragma once

#include <cstdint>
#include <string>

namespace qvl::durability {

//! Which kind of call failed.
enum class FaultKind { None, Read, Write, Sync, Truncate };

//! The text SQLite gives for a failure of that kind.
std::string fault_text(FaultKind kind);

//! Installs the fault VFS as the default for its lifetime (one at a time);
//! connections opened meanwhile go through it.
class FaultVfs {
 public:
  FaultVfs();
  ~FaultVfs();
  FaultVfs(const FaultVfs&) = delete;
  FaultVfs& operator=(const FaultVfs&) = delete;

  //! Starts counting from zero; the call numbered `fail_at` (1-based)
  //! fails, none when 0.
  void arm(std::uint64_t fail_at);
  //! Stops counting and failing.
  void disarm();
  //! Calls counted since arm.
  std::uint64_t calls() const;
  //! The kind of the call that failed since arm, None when none did.
  FaultKind fired() const;
};

}  // namespace qvl::durability
