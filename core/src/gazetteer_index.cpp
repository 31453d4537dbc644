// Building the gazetteer index: reading the two locality texts line by line,
// composing the GeoNames labels from their areas, placing divisions and
// countries at the direction of the summed unit vectors of their localities,
// and listing every record under the folded keys of its names.
//
// The build is one pass over each text. Records point into the texts; the
// only texts copied are the composed labels and the keys, which go into
// chunked storage that never moves, so the views into it stay valid.
#include "qvl/core/gazetteer_index.hpp"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstring>
#include <mutex>

#include "qvl/core/countries.hpp"
#include "qvl/core/gazetteer_data.hpp"
#include "qvl/core/gazetteer_keys.hpp"
#include "qvl/core/unicode.hpp"

namespace qvl::core {

std::string_view gazetteer_place_name(const GazetteerPlace& place) {
  return place.label.substr(0, place.label.find(','));
}

namespace {

constexpr double degrees_to_radians = 0.017453292519943295;
constexpr double radians_to_degrees = 57.29577951308232;

// Calls f with every line that is neither empty nor a comment. Lines end at
// LF; one CR before the LF belongs to the line ending.
template <class F>
void for_each_data_line(std::string_view text, F&& f) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    std::string_view line;
    if (end == std::string_view::npos) {
      line = text.substr(pos);
      pos = text.size();
    } else {
      line = text.substr(pos, end - pos);
      pos = end + 1;
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    }
    if (line.empty() || line.front() == '#') continue;
    f(line);
  }
}

// The field that starts at pos and runs to the next TAB or the end; pos
// moves past that TAB, or to npos when the field was the last one.
std::string_view next_field(std::string_view line, std::size_t& pos) {
  std::size_t tab = line.find('\t', pos);
  std::string_view field = line.substr(pos, tab == std::string_view::npos ? std::string_view::npos : tab - pos);
  pos = tab == std::string_view::npos ? std::string_view::npos : tab + 1;
  return field;
}

// A decimal number as the texts write it: no surrounding spaces, an
// optional sign.
std::optional<double> parse_degrees(std::string_view text) {
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return std::nullopt;
  }
  double value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// An area number: an optional '+', then decimal digits only, within 64 bits.
std::optional<std::uint64_t> parse_area_number(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  std::uint64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The first three fields of a locality row (label or name, latitude,
// longitude), the fourth, and the fifth when there is one; none with fewer
// than three TABs or an unreadable coordinate.
struct LocalityFields {
  std::string_view name;        // field 1
  double latitude = 0;          // field 2
  double longitude = 0;         // field 3
  std::string_view fourth;      // country code or area number
  std::string_view alternates;  // field 5, empty when absent
};

std::optional<LocalityFields> split_locality(std::string_view line) {
  std::size_t pos = 0;
  LocalityFields fields;
  fields.name = next_field(line, pos);
  if (pos == std::string_view::npos) return std::nullopt;
  std::string_view latitude = next_field(line, pos);
  if (pos == std::string_view::npos) return std::nullopt;
  std::string_view longitude = next_field(line, pos);
  if (pos == std::string_view::npos) return std::nullopt;
  fields.fourth = next_field(line, pos);
  if (pos != std::string_view::npos) fields.alternates = next_field(line, pos);
  auto lat = parse_degrees(latitude);
  auto lon = parse_degrees(longitude);
  if (!lat || !lon) return std::nullopt;
  fields.latitude = *lat;
  fields.longitude = *lon;
  return fields;
}

struct Vector3 {
  double x = 0;
  double y = 0;
  double z = 0;
};

Vector3 unit_vector(double latitude, double longitude) {
  double phi = latitude * degrees_to_radians;
  double lambda = longitude * degrees_to_radians;
  return {std::cos(phi) * std::cos(lambda), std::cos(phi) * std::sin(lambda), std::sin(phi)};
}

void add(Vector3& sum, const Vector3& v) {
  sum.x += v.x;
  sum.y += v.y;
  sum.z += v.z;
}

double round4(double degrees) { return std::round(degrees * 10000.0) / 10000.0; }

// Copies texts into chunks that are never moved or freed before the index.
class TextStorage {
 public:
  explicit TextStorage(std::vector<std::unique_ptr<char[]>>& chunks) : chunks_(chunks) {}

  char* reserve(std::size_t size) {
    if (size > left_) {
      std::size_t chunk = std::max<std::size_t>(size, 1 << 20);
      chunks_.emplace_back(new char[chunk]);
      next_ = chunks_.back().get();
      left_ = chunk;
    }
    char* start = next_;
    next_ += size;
    left_ -= size;
    return start;
  }

  std::string_view store(std::string_view text) {
    char* start = reserve(text.size());
    if (!text.empty()) std::memcpy(start, text.data(), text.size());
    return {start, text.size()};
  }

  // Gives back the last text stored, when it turned out not to be needed.
  void take_back(std::string_view last) {
    assert(last.data() + last.size() == next_);
    next_ -= last.size();
    left_ += last.size();
  }

 private:
  std::vector<std::unique_ptr<char[]>>& chunks_;  // owned by the index
  char* next_ = nullptr;                          // free space of the last chunk
  std::size_t left_ = 0;                          // bytes free there
};

// Collects (key, record) pairs into a key table, then lays them out as one
// flat list per key, each key's records in the order they were added. The
// expected sizes spare the build the copies of growing vectors.
class KeyLists {
 public:
  KeyLists(GazetteerKeyTable& table, TextStorage& storage, std::size_t expected_keys, std::size_t expected_entries)
      : table_(table), storage_(storage) {
    table_.reserve(expected_keys);
    ranges_.reserve(expected_keys);
    last_.reserve(expected_keys);
    entries_.reserve(expected_entries);
  }

  // Adds the record under the key; skip_repeat drops it when the key's last
  // record is already this one.
  void add(const std::string& key, std::uint32_t record, bool skip_repeat) {
    // Stored first so that one probe of the table both finds and inserts.
    std::string_view stored = storage_.store(key);
    auto [id, added] = table_.insert(stored);
    if (added) {
      ranges_.push_back({0, 0});
      last_.push_back(record);
    } else {
      storage_.take_back(stored);
      if (skip_repeat && last_[id] == record) return;
      last_[id] = record;
    }
    ranges_[id].count += 1;
    entries_.push_back({id, record});
  }

  void finish(std::vector<GazetteerIndex::Range>& ranges, std::vector<std::uint32_t>& records) {
    std::uint32_t offset = 0;
    for (auto& range : ranges_) {
      range.begin = offset;
      offset += range.count;
      range.count = 0;
    }
    records.assign(entries_.size(), 0);
    for (const auto& [id, record] : entries_) {
      GazetteerIndex::Range& range = ranges_[id];
      records[range.begin + range.count++] = record;
    }
    ranges = std::move(ranges_);
  }

 private:
  struct Entry {
    std::uint32_t id;      // key number
    std::uint32_t record;  // record number
  };
  GazetteerKeyTable& table_;                   // owned by the index
  TextStorage& storage_;                       // where key texts go
  std::vector<GazetteerIndex::Range> ranges_;  // by key number: counts, then places in the flat list
  std::vector<std::uint32_t> last_;            // last record per key number
  std::vector<Entry> entries_;                 // in the order added
};

// Calls f with every non-empty piece of a '|'-separated list; trim says
// whether pieces are trimmed of white space first.
template <class F>
void for_each_alternate(std::string_view list, bool trim, F&& f) {
  std::size_t pos = 0;
  while (pos <= list.size()) {
    std::size_t bar = list.find('|', pos);
    std::string_view piece = list.substr(pos, bar == std::string_view::npos ? std::string_view::npos : bar - pos);
    if (trim) piece = trim_white_space(piece);
    if (!piece.empty()) f(piece);
    if (bar == std::string_view::npos) break;
    pos = bar + 1;
  }
}

}  // namespace

// Builds the index in the order the lists are numbered; a friend of the
// index so that it can fill the private lookup tables.
class GazetteerIndexBuilder {
 public:
  GazetteerIndex build(std::string_view natural_earth, std::string_view geonames);

 private:
  struct Accumulator {
    Vector3 sum;              // sum of the unit vectors
    std::uint32_t count = 0;  // localities summed
  };
  static constexpr std::uint32_t no_first_level = UINT32_MAX;
  struct Area {
    std::string_view code;                       // country code
    std::string_view first;                      // first-level division, may be empty
    std::string_view second;                     // second-level division, may be empty
    Accumulator position;                        // of the area's localities
    std::uint32_t first_level = no_first_level;  // its entry in first_levels_, once it has a locality
  };
  struct FirstLevel {
    std::string_view code;  // country code
    std::string_view name;  // division name
    Accumulator position;   // of its localities
  };

  void read_area(std::string_view row);
  void read_geonames_locality(std::string_view line);
  void add_alias(std::string_view code, std::string_view alternates, std::string_view name);
  GazetteerPlace positioned(std::string_view label, std::string_view code, const Accumulator& at) const;
  std::string_view country_name(std::string_view code) const;

  GazetteerIndex index_;
  std::vector<Area> areas_;
  std::vector<FirstLevel> first_levels_;
  std::unordered_map<std::string, std::uint32_t> first_level_numbers_;    // code TAB name
  std::unordered_map<std::string_view, std::string_view> country_names_;  // code to table name
  TextStorage* labels_ = nullptr;                                         // composed labels, during build()
};

std::string_view GazetteerIndexBuilder::country_name(std::string_view code) const {
  auto found = country_names_.find(code);
  return found == country_names_.end() ? std::string_view{} : found->second;
}

void GazetteerIndexBuilder::add_alias(std::string_view code, std::string_view alternates, std::string_view name) {
  std::string target = spaced_part_key(name);
  for_each_alternate(alternates, false, [&](std::string_view alternate) {
    std::string alias = spaced_part_key(alternate);
    auto push_unique = [&](std::vector<std::string>& list) {
      for (const auto& known : list) {
        if (known == target) return;
      }
      list.push_back(target);
    };
    push_unique(index_.division_aliases_[std::string(code) + '\t' + alias]);
    push_unique(index_.aliases_any_[alias]);
  });
}

void GazetteerIndexBuilder::read_area(std::string_view row) {
  row.remove_prefix(1);  // the '='
  std::string_view fields[5];
  std::size_t pos = 0;
  for (std::size_t i = 0; i < 5 && pos != std::string_view::npos; ++i) fields[i] = next_field(row, pos);
  areas_.push_back({fields[0], fields[1], fields[2], {}, no_first_level});
  add_alias(fields[0], fields[3], fields[1]);
  add_alias(fields[0], fields[4], fields[2]);
}

void GazetteerIndexBuilder::read_geonames_locality(std::string_view line) {
  auto fields = split_locality(line);
  if (!fields) return;
  auto number = parse_area_number(fields->fourth);
  if (!number || *number >= areas_.size()) return;
  Area& area = areas_[*number];
  std::string_view country = country_name(area.code);
  if (country.empty()) return;

  // The label goes straight into the label storage: the non-empty ones of
  // name, second-level, first-level division and country.
  std::string_view parts[] = {fields->name, area.second, area.first, country};
  std::size_t size = 0;
  for (auto part : parts) {
    if (!part.empty()) size += (size == 0 ? 0 : 2) + part.size();
  }
  char* label = labels_->reserve(size);
  char* end = label;
  for (auto part : parts) {
    if (part.empty()) continue;
    if (end != label) {
      std::memcpy(end, ", ", 2);
      end += 2;
    }
    std::memcpy(end, part.data(), part.size());
    end += part.size();
  }
  assert(end == label + size);
  index_.place_records.push_back(
      {std::string_view(label, size), area.code, fields->alternates, fields->latitude, fields->longitude});

  Vector3 v = unit_vector(fields->latitude, fields->longitude);
  add(area.position.sum, v);
  area.position.count += 1;
  if (!area.first.empty()) {
    if (area.first_level == no_first_level) {
      std::string key = std::string(area.code) + '\t' + std::string(area.first);
      auto [found, inserted] = first_level_numbers_.try_emplace(key, static_cast<std::uint32_t>(first_levels_.size()));
      if (inserted) first_levels_.push_back({area.code, area.first, {}});
      area.first_level = found->second;
    }
    FirstLevel& division = first_levels_[area.first_level];
    add(division.position.sum, v);
    division.position.count += 1;
  }
}

GazetteerPlace GazetteerIndexBuilder::positioned(std::string_view label, std::string_view code,
                                                 const Accumulator& at) const {
  const Vector3& s = at.sum;
  double latitude = std::atan2(s.z, std::hypot(s.x, s.y)) * radians_to_degrees;
  double longitude = std::atan2(s.y, s.x) * radians_to_degrees;
  return {label, code, {}, round4(latitude), round4(longitude)};
}

GazetteerIndex GazetteerIndexBuilder::build(std::string_view natural_earth, std::string_view geonames) {
  for (const auto& country : country_table()) country_names_.emplace(country.code, country.name);
  TextStorage labels(index_.label_storage_);
  TextStorage keys(index_.key_storage_);
  labels_ = &labels;

  // Seed places, then the Natural Earth rows as they stand. One record per
  // line at most.
  index_.place_records.reserve(seed_places().size() +
                               static_cast<std::size_t>(std::count(natural_earth.begin(), natural_earth.end(), '\n') +
                                                        std::count(geonames.begin(), geonames.end(), '\n') + 2));
  for (const auto& seed : seed_places()) index_.place_records.push_back(seed);
  for_each_data_line(natural_earth, [&](std::string_view line) {
    auto fields = split_locality(line);
    if (!fields) return;
    index_.place_records.push_back(
        {fields->name, fields->fourth, fields->alternates, fields->latitude, fields->longitude});
  });
  index_.natural_earth_count = index_.place_records.size();

  // GeoNames: area rows, then localities labelled from their areas.
  for_each_data_line(geonames, [&](std::string_view line) {
    if (line.front() == '=') {
      read_area(line);
    } else {
      read_geonames_locality(line);
    }
  });

  // Every locality positions its country.
  std::unordered_map<std::string_view, Accumulator> countries;
  for (const auto& place : index_.place_records) {
    Accumulator& country = countries[place.country_code];
    add(country.sum, unit_vector(place.latitude, place.longitude));
    country.count += 1;
  }

  KeyLists place_keys(index_.place_keys_, keys, index_.place_records.size() * 5 / 2, index_.place_records.size() * 3);
  std::vector<std::string> record_keys;  // keys of the current record so far
  for (std::size_t n = 0; n < index_.place_records.size(); ++n) {
    const GazetteerPlace& place = index_.place_records[n];
    auto record = static_cast<std::uint32_t>(n);
    record_keys.clear();
    // Many alternates fold to a key the record already has (the name
    // without accents); those are passed over without a table lookup.
    auto add_key = [&](std::string key) {
      if (key.empty() || std::find(record_keys.begin(), record_keys.end(), key) != record_keys.end()) return;
      place_keys.add(key, record, true);
      record_keys.push_back(std::move(key));
    };
    add_key(spaced_key(gazetteer_place_name(place)));
    for_each_alternate(place.alternates, true, [&](std::string_view alternate) { add_key(spaced_key(alternate)); });
  }
  place_keys.finish(index_.place_ranges_, index_.place_key_records_);

  // Divisions and countries, each listed under the key of its own name.
  KeyLists area_keys(index_.area_keys_, keys, areas_.size() + first_levels_.size(),
                     areas_.size() + first_levels_.size());
  auto add_area = [&](const GazetteerPlace& place, std::string_view key_name) {
    auto record = static_cast<std::uint32_t>(index_.area_records.size());
    index_.area_records.push_back(place);
    std::string key = spaced_part_key(key_name);
    if (!key.empty()) area_keys.add(key, record, false);
  };
  for (const auto& division : first_levels_) {
    std::string label = std::string(division.name) + ", " + std::string(country_name(division.code));
    add_area(positioned(labels.store(label), division.code, division.position), division.name);
  }
  index_.first_level_count = index_.area_records.size();
  for (const auto& area : areas_) {
    if (area.second.empty() || area.position.count == 0) continue;
    std::string label(area.second);
    if (!area.first.empty()) label += ", " + std::string(area.first);
    label += ", " + std::string(country_name(area.code));
    add_area(positioned(labels.store(label), area.code, area.position), area.second);
  }
  for (const auto& country : country_table()) {
    auto found = countries.find(country.code);
    if (found == countries.end()) continue;
    auto record = static_cast<std::uint32_t>(index_.area_records.size());
    index_.area_records.push_back(positioned(country.name, country.code, found->second));
    index_.country_records_.emplace(country.code, record);
  }
  area_keys.finish(index_.area_ranges_, index_.area_key_records_);
  labels_ = nullptr;
  return std::move(index_);
}

GazetteerRecordList GazetteerIndex::places_under(std::string_view spaced_key) const {
  auto found = place_keys_.find(spaced_key);
  if (!found) return {};
  const Range& range = place_ranges_[*found];
  return {place_key_records_.data() + range.begin, range.count};
}

GazetteerRecordList GazetteerIndex::areas_under(std::string_view spaced_part_key) const {
  auto found = area_keys_.find(spaced_part_key);
  if (!found) return {};
  const Range& range = area_ranges_[*found];
  return {area_key_records_.data() + range.begin, range.count};
}

std::optional<std::uint32_t> GazetteerIndex::country_record(std::string_view code) const {
  auto found = country_records_.find(code);
  if (found == country_records_.end()) return std::nullopt;
  return found->second;
}

std::span<const std::string> GazetteerIndex::division_alias_targets(std::string_view code,
                                                                    std::string_view alias_key) const {
  std::string key(code);
  key += '\t';
  key += alias_key;
  auto found = division_aliases_.find(key);
  if (found == division_aliases_.end()) return {};
  return found->second;
}

std::span<const std::string> GazetteerIndex::division_alias_targets_any(std::string_view alias_key) const {
  auto found = aliases_any_.find(std::string(alias_key));
  if (found == aliases_any_.end()) return {};
  return found->second;
}

GazetteerIndex build_gazetteer_index(std::string_view natural_earth, std::string_view geonames) {
  return GazetteerIndexBuilder().build(natural_earth, geonames);
}

GazetteerIndex build_gazetteer_index() { return build_gazetteer_index(natural_earth_text(), geonames_text()); }

const GazetteerIndex& gazetteer_index() {
  // A function-local static: the first caller builds, concurrent callers
  // wait for it, and nobody writes to it afterwards.
  static const GazetteerIndex index = build_gazetteer_index();
  return index;
}

}  // namespace qvl::core
