// Raw deflate of one entry in blocks compressed side by side. Deflate at
// level 6 runs at a few tens of MB/s on one core, so a tree of gigabytes
// takes minutes; split into blocks of 1 MiB, each compressed by its own
// compressor primed with the 32 KiB before it (so it loses almost nothing
// against one stream) and ended with a sync flush (an empty stored block
// that leaves it on a byte boundary), the blocks join into one valid raw
// deflate stream, closed by an empty final block. This is the way pigz
// writes gzip files; any inflater reads the result as one stream. The
// output does not depend on the number of threads, so the same data still
// gives the same bytes. Private to the ZIP writer.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <expected>
#include <memory>
#include <mutex>
#include <span>
#include <system_error>
#include <thread>
#include <vector>

namespace qvl::zip {
class BufferedOutput;
}

namespace qvl::zip::detail {

//! One entry's compressor: input goes in with `write`, the compressed bytes
//! go to the output in order as blocks complete, and `finish` writes the
//! rest and ends the stream. Used by one thread; its helper threads live
//! only while it does and are joined when it ends.
class BlockDeflate {
 public:
  //! The input bytes of one block, and so the share of one thread's work.
  static constexpr std::size_t block_size = std::size_t{1} << 20;

  //! Writes into `output`, counting the compressed bytes in `written`.
  BlockDeflate(BufferedOutput& output, std::uint64_t& written);
  //! Stops and joins the helper threads; blocks not yet written are dropped.
  ~BlockDeflate();
  BlockDeflate(const BlockDeflate&) = delete;
  BlockDeflate& operator=(const BlockDeflate&) = delete;

  //! Takes the next input bytes; fails with the system error of a failed
  //! write or `not_enough_memory` when a compressor cannot be set up.
  [[nodiscard]] std::expected<void, std::error_code> write(std::span<const std::uint8_t> bytes);

  //! Compresses what is left, writes every block and the end of the stream;
  //! fails as `write`.
  [[nodiscard]] std::expected<void, std::error_code> finish();

 private:
  struct Block {
    std::vector<std::uint8_t> input;       //!< the block's bytes
    std::vector<std::uint8_t> dictionary;  //!< the bytes before it, at most 32 KiB
    std::vector<std::uint8_t> output;      //!< its deflate data, once done
    bool done = false;                     //!< compressed (or failed); guarded by mutex_
    bool failed = false;                   //!< the compressor could not be set up
  };

  void submit();
  void work();
  [[nodiscard]] std::expected<void, std::error_code> write_oldest();
  [[nodiscard]] std::expected<void, std::error_code> write_final_block();

  BufferedOutput& output_;                     //!< where the compressed bytes go
  std::uint64_t& written_;                     //!< the compressed count
  std::vector<std::uint8_t> pending_;          //!< input of the block being filled
  std::vector<std::uint8_t> tail_;             //!< the last 32 KiB of the input submitted so far
  std::deque<std::unique_ptr<Block>> blocks_;  //!< submitted blocks in stream order, oldest first
  std::size_t most_in_flight_ = 0;             //!< blocks held at once before the oldest is waited for
  std::vector<std::thread> helpers_;           //!< started with the second block
  bool alone_ = false;                         //!< no helper could be started: the caller compresses
  std::mutex mutex_;                           //!< guards queue_, stopping_ and every Block::done
  std::condition_variable work_ready_;         //!< a block was queued, or the helpers stop
  std::condition_variable block_done_;         //!< a block was compressed
  std::deque<Block*> queue_;                   //!< blocks no helper has taken yet
  bool stopping_ = false;                      //!< the helpers end
};

}  // namespace qvl::zip::detail
