// The gazetteer's flat key table: linear probing over a power-of-two array,
// kept at most three quarters full. Fresh memory is what a build pays for
// most (every page is faulted in and zeroed), so the table stays small
// rather than sparse.
#include "qvl/core/gazetteer_key_table.hpp"

#include <functional>

namespace qvl::core {

namespace {

constexpr std::size_t min_slots = 16;

// A slot packs two halves: the upper 32 bits hold the key's hash, the lower 32 the key number plus
// one. The plus one keeps key 0 apart from a free slot, which is all zero.
std::uint32_t slot_number(std::uint64_t slot) { return static_cast<std::uint32_t>(slot); }
std::uint32_t slot_hash(std::uint64_t slot) { return static_cast<std::uint32_t>(slot >> 32); }

}  // namespace

std::uint64_t GazetteerKeyTable::hash(std::string_view key) { return std::hash<std::string_view>{}(key); }

void GazetteerKeyTable::reserve(std::size_t keys) {
  keys_.reserve(keys);
  // Doubles until three quarters of the slots can hold the keys: 100 keys need 256 slots, because
  // 128 * 3 = 384 is below 400.
  std::size_t wanted = min_slots;
  while (wanted * 3 < keys * 4) wanted *= 2;
  if (slots_.empty()) {
    slots_.assign(wanted, 0);
    return;
  }
  while (slots_.size() < wanted) grow();
}

std::optional<std::uint32_t> GazetteerKeyTable::find(std::string_view key) const {
  if (slots_.empty()) return std::nullopt;
  const auto h = static_cast<std::uint32_t>(hash(key));
  const std::size_t mask = slots_.size() - 1;
  // The probe ends at a free slot, which the load limit kept by insert guarantees.
  for (std::size_t i = h & mask;; i = (i + 1) & mask) {
    std::uint64_t slot = slots_[i];
    if (slot_number(slot) == 0) return std::nullopt;
    if (slot_hash(slot) == h && keys_[slot_number(slot) - 1] == key) return slot_number(slot) - 1;
  }
}

std::pair<std::uint32_t, bool> GazetteerKeyTable::insert(std::string_view key) {
  // Grows before probing, since a move to a new array would invalidate the slot position. With 16
  // slots the thirteenth key triggers it: 13 * 4 = 52 exceeds 48. An empty table gets its first
  // slots here too.
  if ((keys_.size() + 1) * 4 > slots_.size() * 3) grow();
  const auto h = static_cast<std::uint32_t>(hash(key));
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = h & mask;; i = (i + 1) & mask) {
    std::uint64_t slot = slots_[i];
    if (slot_number(slot) == 0) {
      auto number = static_cast<std::uint32_t>(keys_.size());
      keys_.push_back(key);
      slots_[i] = (std::uint64_t{h} << 32) | (number + 1);
      return {number, true};
    }
    if (slot_hash(slot) == h && keys_[slot_number(slot) - 1] == key) return {slot_number(slot) - 1, false};
  }
}

// Reinserts from the stored hashes without comparing keys, as they are already distinct. Key
// numbers do not change.
void GazetteerKeyTable::grow() {
  std::vector<std::uint64_t> old = std::move(slots_);
  slots_.assign(old.empty() ? min_slots : old.size() * 2, 0);
  const std::size_t mask = slots_.size() - 1;
  for (std::uint64_t slot : old) {
    if (slot_number(slot) == 0) continue;
    std::size_t i = slot_hash(slot) & mask;
    while (slots_[i] != 0) i = (i + 1) & mask;
    slots_[i] = slot;
  }
}

}  // namespace qvl::core
