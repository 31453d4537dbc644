// A hash table from key texts to dense key numbers (0, 1, 2 … in order of
// insertion), made for the gazetteer index's hundreds of thousands of name
// keys: open addressing over one flat array, so that a build does one
// allocation where a node-based map would do one per key. The key texts are
// views; whoever fills the table keeps them alive as long as the table.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace qvl::core {

//! Key texts to dense numbers; not thread-safe while being filled, safe for
//! any number of readers afterwards.
class GazetteerKeyTable {
 public:
  //! Makes room for the given number of keys without growing.
  void reserve(std::size_t keys);

  //! The number of the key, or none when it was never inserted.
  std::optional<std::uint32_t> find(std::string_view key) const;

  //! The number of the key, inserting it with the next number when it is
  //! new; the flag says whether it was new. The view must outlive the table.
  std::pair<std::uint32_t, bool> insert(std::string_view key);

  //! Number of keys.
  std::size_t size() const { return keys_.size(); }

  //! The text of a key number.
  std::string_view key(std::uint32_t number) const { return keys_[number]; }

 private:
  static std::uint64_t hash(std::string_view key);
  void grow();

  // Each slot holds the key number plus one (0: empty) in its low half and
  // the key's hash in its high half, so probing compares texts only on a
  // hash match and growing needs no rehashing of texts.
  std::vector<std::uint64_t> slots_;
  std::vector<std::string_view> keys_;  // texts by key number
};

}  // namespace qvl::core
