// Reads of one tree that may run side by side. A whole-tree read made of
// independent statements (the persons, their names, their facts, the
// families) takes the time of its longest part instead of the sum when each
// part runs on a connection and a thread of its own. The store owns no
// threads and opens no connections for this: whoever holds the tree (the
// application, with its worker pool and its readers) hands them in.
#pragma once

#include <functional>
#include <span>

namespace qvl::store {

class TreeDocument;

class SideReads {
 public:
  //! One part of a read; it keeps what it reads (and its failure) itself.
  using Part = std::function<void(TreeDocument&)>;

  virtual ~SideReads() = default;

  //! Runs each part once and returns when all have ended. A part runs on
  //! `own` or on another connection that sees exactly the committed state
  //! `own` sees; parts on other connections run on other threads.
  virtual void run(TreeDocument& own, std::span<const Part> parts) = 0;
};

//! Runs the parts one after the other on `own`: what a read does when no
//! side reads are given.
inline void run_in_turn(TreeDocument& own, std::span<const SideReads::Part> parts) {
  for (const SideReads::Part& part : parts) part(own);
}

}  // namespace qvl::store
