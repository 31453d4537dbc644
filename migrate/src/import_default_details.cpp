// Writing the held empty kept details of a new tree in the order of their
// names.
#include "import_default_details.hpp"

#include <algorithm>
#include <numeric>
#include <span>
#include <string_view>

#include "qvl/migrate/exchange_json.hpp"
#include "qvl/store/db/store_error.hpp"
#include "qvl/store/schema/setting_groups.hpp"

namespace qvl::migrate::detail {
namespace {

// The number of decimal digits of a positive id.
int digits_of(std::uint64_t id) {
  int digits = 1;
  for (; id >= 10; id /= 10) ++digits;
  return digits;
}

// Whether the decimal text of `a` comes before that of `b` byte by byte, as
// the names' index orders them: the shorter text scaled to the length of
// the longer compares as its digits do, and a text before its own
// continuations ("1" before "10"). A positive 64-bit id has at most 19
// digits, and any of them scaled to 19 stays below 2^64.
bool text_before(std::int64_t a, std::int64_t b) {
  static constexpr auto powers = [] {
    std::array<std::uint64_t, 20> table{};
    table[0] = 1;
    for (std::size_t k = 1; k < table.size(); ++k) table[k] = table[k - 1] * 10;
    return table;
  }();
  const auto x = static_cast<std::uint64_t>(a), y = static_cast<std::uint64_t>(b);
  const int dx = digits_of(x), dy = digits_of(y);
  const std::uint64_t sx = x * powers[static_cast<std::size_t>(19 - dx)];
  const std::uint64_t sy = y * powers[static_cast<std::size_t>(19 - dy)];
  return sx != sy ? sx < sy : dx < dy;
}

// How many rows go into the store per call: one statement's worth.
constexpr std::size_t rows_per_write = 1000;

}  // namespace

bool HeldDefaultDetails::holds(core::TargetKind kind) const {
  return active_ && std::ranges::find(kinds_, kind) != kinds_.end();
}

void HeldDefaultDetails::add(core::TargetKind kind, std::int64_t id) {
  ids_[static_cast<std::size_t>(std::ranges::find(kinds_, kind) - kinds_.begin())].push_back(id);
}

std::expected<void, std::string> HeldDefaultDetails::write(store::TreeDocument& doc) {
  active_ = false;
  const std::string nothing_kept = extras_to_json_text(gedcom::ExchangeExtras{});
  // "gedcom-extra:{kind}:" ends in a colon, and no kind's text holds one,
  // so two names of different kinds compare as their prefixes do.
  std::array<std::string, kinds_.size()> prefixes;
  for (std::size_t k = 0; k < kinds_.size(); ++k)
    prefixes[k] = "gedcom-extra:" + std::string(core::target_kind_text(kinds_[k])) + ":";
  std::array<std::size_t, kinds_.size()> order{};
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::ranges::sort(order, [&](std::size_t a, std::size_t b) { return prefixes[a] < prefixes[b]; });
  std::vector<store::SettingWrite> rows(rows_per_write);
  for (std::size_t kind : order) {
    std::vector<std::int64_t>& ids = ids_[kind];
    std::ranges::sort(ids, text_before);
    for (std::size_t start = 0; start < ids.size(); start += rows_per_write) {
      const std::size_t count = std::min(rows_per_write, ids.size() - start);
      for (std::size_t k = 0; k < count; ++k) {
        rows[k].name.assign(prefixes[kind]).append(std::to_string(ids[start + k]));
        rows[k].value = nothing_kept;
      }
      auto written = store::apply_setting_writes(doc, std::span(rows).first(count));
      if (!written) return std::unexpected(store::format_store_error(written.error()));
    }
    std::vector<std::int64_t>().swap(ids);
  }
  return {};
}

}  // namespace qvl::migrate::detail
