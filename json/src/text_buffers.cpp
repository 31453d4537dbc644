// The kept answer buffers: a short list behind one lock, shared by every
// thread, since a text is written on one thread and sent from another; a
// new buffer is asked for large pages.
#include "qvl/json/text_buffers.hpp"

#include "qvl/json/large_pages.hpp"

#include <algorithm>
#include <mutex>
#include <vector>

namespace qvl::json {

namespace {

struct KeptTexts {
  std::mutex mutex;
  std::vector<std::string> buffers;
  std::size_t bytes = 0;
};

KeptTexts& kept() {
  static KeptTexts texts;
  return texts;
}

}  // namespace

std::string text_buffer(std::size_t bytes) {
  std::string found;
  if (bytes >= kept_text_min_bytes) {
    auto& texts = kept();
    std::lock_guard lock(texts.mutex);
    auto best = texts.buffers.end();
    for (auto it = texts.buffers.begin(); it != texts.buffers.end(); ++it) {
      if (it->capacity() >= bytes && (best == texts.buffers.end() || it->capacity() < best->capacity())) best = it;
    }
    if (best != texts.buffers.end()) {
      texts.bytes -= best->capacity();
      found = std::move(*best);
      texts.buffers.erase(best);
    }
  }
  found.clear();
  const bool fresh = found.capacity() < bytes;
  found.reserve(bytes);
  // New memory is filled at once, so it is taken in large pages where the
  // kernel offers them rather than in a fault for every small one.
  if (fresh) ask_for_large_pages(found.data(), found.capacity());
  return found;
}

void recycle_text(std::string text) {
  const std::size_t capacity = text.capacity();
  if (capacity < kept_text_min_bytes || capacity > kept_text_max_bytes) return;
  auto& texts = kept();
  std::lock_guard lock(texts.mutex);
  // Room is made by dropping the smallest buffers: a larger one serves
  // every text a smaller one would.
  while (!texts.buffers.empty() &&
         (texts.buffers.size() >= kept_text_max_count || texts.bytes + capacity > kept_text_max_bytes)) {
    auto smallest = std::ranges::min_element(
        texts.buffers, [](const std::string& a, const std::string& b) { return a.capacity() < b.capacity(); });
    if (smallest->capacity() > capacity) return;
    texts.bytes -= smallest->capacity();
    texts.buffers.erase(smallest);
  }
  text.clear();
  texts.bytes += capacity;
  texts.buffers.push_back(std::move(text));
}

std::size_t kept_text_bytes() {
  auto& texts = kept();
  std::lock_guard lock(texts.mutex);
  return texts.bytes;
}

}  // namespace qvl::json
