// Block deflate: the caller fills blocks and writes finished ones in order;
// helper threads, started once an entry needs a second block, compress the
// blocks queued meanwhile. An entry of one block is compressed on the
// caller's thread and starts none.
#include "block_deflate.hpp"

#include <zlib.h>

#include <algorithm>
#include <cassert>
#include <system_error>

#include "qvl/zip/file.hpp"

namespace qvl::zip::detail {
namespace {

constexpr int deflate_level = 6;
constexpr std::size_t window_size = 32768;
// More helpers than this gain little on a tree file and take the cores the
// rest of the program (and the other programs of a shared machine) use.
constexpr unsigned most_helpers = 8;
// A final block of fixed codes holding only its end code: what a
// compressor writes when it is finished with no input left.
constexpr std::uint8_t final_empty_block[] = {0x03, 0x00};

// Compresses the block's input into its output as raw deflate primed with
// its dictionary, ended by a sync flush; false when zlib cannot set up its
// state (no memory).
bool compress_block(std::vector<std::uint8_t>& output, std::span<const std::uint8_t> input,
                    std::span<const std::uint8_t> dictionary) {
  z_stream stream{};
  // Negative window bits: a raw stream, no zlib header or trailer.
  if (deflateInit2(&stream, deflate_level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
  if (!dictionary.empty() &&
      deflateSetDictionary(&stream, dictionary.data(), static_cast<uInt>(dictionary.size())) != Z_OK) {
    deflateEnd(&stream);
    return false;
  }
  // The bound covers the data; the flush adds its few bytes.
  output.resize(deflateBound(&stream, static_cast<uLong>(input.size())) + 16);
  stream.next_in = const_cast<Bytef*>(input.data());
  stream.avail_in = static_cast<uInt>(input.size());
  std::size_t produced = 0;
  for (;;) {
    stream.next_out = output.data() + produced;
    stream.avail_out = static_cast<uInt>(output.size() - produced);
    const int rc = deflate(&stream, Z_SYNC_FLUSH);
    assert(rc == Z_OK || rc == Z_BUF_ERROR);
    (void)rc;
    produced = output.size() - stream.avail_out;
    if (stream.avail_in == 0 && stream.avail_out > 0) break;
    output.resize(output.size() * 2);
  }
  output.resize(produced);
  deflateEnd(&stream);
  return true;
}

}  // namespace

BlockDeflate::BlockDeflate(BufferedOutput& output, std::uint64_t& written) : output_(output), written_(written) {}

BlockDeflate::~BlockDeflate() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  work_ready_.notify_all();
  for (std::thread& helper : helpers_) helper.join();
}

std::expected<void, std::error_code> BlockDeflate::write(std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    pending_.reserve(block_size);
    const std::size_t taken = std::min(bytes.size(), block_size - pending_.size());
    pending_.insert(pending_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(taken));
    bytes = bytes.subspan(taken);
    if (pending_.size() < block_size) break;
    submit();
    if (blocks_.size() > most_in_flight_)
      if (auto written = write_oldest(); !written) return written;
  }
  return {};
}

std::expected<void, std::error_code> BlockDeflate::finish() {
  if (blocks_.empty() && helpers_.empty()) {
    // One block at most: compressed here, no thread started for it; an
    // empty entry is the final block alone.
    std::vector<std::uint8_t> output;
    if (pending_.empty()) return write_final_block();
    if (!compress_block(output, pending_, {}))
      return std::unexpected(std::make_error_code(std::errc::not_enough_memory));
    if (auto r = output_.write(output); !r) return r;
    written_ += output.size();
  } else {
    if (!pending_.empty()) submit();
    while (!blocks_.empty())
      if (auto written = write_oldest(); !written) return written;
  }
  return write_final_block();
}

std::expected<void, std::error_code> BlockDeflate::write_final_block() {
  if (auto r = output_.write(final_empty_block); !r) return r;
  written_ += sizeof final_empty_block;
  return {};
}

// Queues the filled block, primed with the input before it, and starts the
// helpers with the first one.
void BlockDeflate::submit() {
  auto block = std::make_unique<Block>();
  block->dictionary = tail_;
  block->input = std::move(pending_);
  pending_ = {};
  const std::span<const std::uint8_t> input = block->input;
  if (input.size() >= window_size) {
    tail_.assign(input.end() - window_size, input.end());
  } else {
    tail_.insert(tail_.end(), input.begin(), input.end());
    if (tail_.size() > window_size) tail_.erase(tail_.begin(), tail_.end() - window_size);
  }
  if (helpers_.empty() && !alone_) {
    const unsigned helpers = std::clamp(std::thread::hardware_concurrency(), 1u, most_helpers);
    // Twice as many blocks as helpers keeps each busy while the caller
    // writes the oldest, with at most that many MiB held.
    most_in_flight_ = 2 * helpers;
    try {
      for (unsigned k = 0; k < helpers; ++k) helpers_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
      // The system gave fewer threads (or none): the blocks wait for those
      // there are, or the caller compresses them itself.
      alone_ = helpers_.empty();
    }
  }
  if (alone_) {
    block->failed = !compress_block(block->output, block->input, block->dictionary);
    block->done = true;
    blocks_.push_back(std::move(block));
    return;
  }
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(block.get());
  }
  blocks_.push_back(std::move(block));
  work_ready_.notify_one();
}

// A helper's loop: takes the oldest queued block and compresses it, until
// the compressor ends.
void BlockDeflate::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    work_ready_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (stopping_) return;
    Block* block = queue_.front();
    queue_.pop_front();
    lock.unlock();
    const bool made = compress_block(block->output, block->input, block->dictionary);
    lock.lock();
    block->failed = !made;
    block->done = true;
    block_done_.notify_all();
  }
}

// Waits for the oldest block and writes its data.
std::expected<void, std::error_code> BlockDeflate::write_oldest() {
  Block& oldest = *blocks_.front();
  {
    std::unique_lock lock(mutex_);
    block_done_.wait(lock, [&] { return oldest.done; });
  }
  if (oldest.failed) return std::unexpected(std::make_error_code(std::errc::not_enough_memory));
  if (auto r = output_.write(oldest.output); !r) return r;
  written_ += oldest.output.size();
  blocks_.pop_front();
  return {};
}

}  // namespace qvl::zip::detail
