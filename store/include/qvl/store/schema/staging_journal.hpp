// The staging journal: where this process notes each file it stages before
// the file's first byte, so that a start after a crash finds and removes
// what a killed writer left, in whatever folder it lies. One entry a staged
// file: a small file in the journal's folder, held under an exclusive flock
// by its writer for as long as it runs (the kernel lets go of it when the
// writer dies), naming the staged file, the name it is to be published
// under and the files the run copies for it (the media a Save As or a
// restore brings along) until the staged file is published. The entry goes
// once the staged file is published or removed.
#pragma once

#include <filesystem>
#include <vector>

namespace qvl::store {

//! Notes this process's staged files in `folder` (a private folder that
//! exists) from now on; an empty path notes none, as before the first call.
//! Set at start, before any writer runs.
void record_staging_in(const std::filesystem::path& folder);

//! One staged file's entry, held until this object goes away, when it is
//! removed. Without a journal, or when its entry cannot be written, it
//! records nothing: the writer goes on as it would without a journal.
class StagingEntry {
 public:
  //! Notes `staged` (made absolute), fsynced, before the file is made.
  static StagingEntry begin(const std::filesystem::path& staged);

  StagingEntry() = default;
  StagingEntry(StagingEntry&& other) noexcept;
  StagingEntry& operator=(StagingEntry&&) = delete;
  StagingEntry(const StagingEntry&) = delete;
  StagingEntry& operator=(const StagingEntry&) = delete;
  ~StagingEntry();

  //! Notes the name the staged file is to be published under: the copies
  //! of the run stay once something is there.
  void record_target(const std::filesystem::path& target);
  //! Notes a file the run is about to make at `copy` (which must not exist
  //! yet), before its first byte; swept with the staged file unless the
  //! target is there.
  void record_copy(const std::filesystem::path& copy);
  //! Takes back record_copy when the run did not make the file after all.
  void forget_copy(const std::filesystem::path& copy);

 private:
  bool append(char kind, const std::filesystem::path& path);

  std::filesystem::path entry_;  //!< the entry's own path; empty when nothing is recorded
  int fd_ = -1;                  //!< open on the entry, holding its flock
};

//! Removes what each entry of `folder` that no live writer holds names: the
//! staged file and the SQLite files beside it (unless a writer holds the
//! staged file itself), the run's copies when nothing is at the target, then
//! the entry. Entries of live writers are left as they are. Gives the files
//! removed; never fails.
std::vector<std::filesystem::path> sweep_staging_journal(const std::filesystem::path& folder);

}  // namespace qvl::store
