// The writer's second pass on the lines of the first as they were logged.
// It makes the edits the writer would make on the text read back as nodes
// (inline notes pointed at shared notes of the same text, pointers to
// records not in the file pruned, 7.0 extension tags declared) on the flat
// list of lines in file order, then writes each line as a kept node would be
// written: a leading "@" doubled unless it starts an escape, a date escape or
// a pointer, and (5.5.1) a long value cut into CONC lines.
//
// The flat list stands for the nodes only when reading the text back would
// give those nodes unchanged: every line as written, no level jumps, valid
// UTF-8 without carriage returns, one HEAD and one TRLR, and for 7.0 no
// CONC lines and CONT lines that come right below the line they continue
// and have no lines of their own. Otherwise the caller reads the text.
#include "writer_internal.hpp"

#include "qvl/core/unicode.hpp"
#include "text.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <unordered_set>

namespace qvl::gedcom {

namespace {

constexpr std::size_t conc_limit = 200;  // the line writer's CONC length

// The edits of one line.
enum Edit : std::uint8_t {
  unchanged = 0,
  removed = 1,        // left out with the lines below it
  linked = 2,         // an inline note now pointing at a shared note
  value_dropped = 4,  // 5.5.1: a REPO @VOID@ line that keeps only its sub-lines
};

class LoggedLines {
 public:
  LoggedLines(std::string_view text, const std::vector<WrittenLine>& lines, bool gedcom7)
      : text_(text), lines_(lines), gedcom7_(gedcom7), edits_(lines.size(), unchanged) {}

  std::size_t size() const { return lines_.size(); }
  unsigned level(std::size_t i) const { return lines_[i].level; }

  std::string_view tag(std::size_t i) const {
    const WrittenLine& l = lines_[i];
    const std::uint32_t tag_end = l.value == l.end ? l.end : l.value - 1;
    return text_.substr(l.tag, tag_end - l.tag);
  }

  // Identifier and tag as written.
  std::string_view head(std::size_t i) const {
    const WrittenLine& l = lines_[i];
    const std::size_t start = head_start(i);
    const std::uint32_t tag_end = l.value == l.end ? l.end : l.value - 1;
    return text_.substr(start, tag_end - start);
  }

  std::string_view xref(std::size_t i) const {
    const std::size_t start = head_start(i);
    return lines_[i].tag == start ? std::string_view{} : text_.substr(start, lines_[i].tag - 1 - start);
  }

  std::optional<std::string_view> written_value(std::size_t i) const {
    const WrittenLine& l = lines_[i];
    if (l.value == l.end) return std::nullopt;
    return text_.substr(l.value, l.end - l.value);
  }

  // The whole line with its line feed.
  std::string_view whole(std::size_t i) const {
    const WrittenLine& l = lines_[i];
    return text_.substr(l.start, l.end + 1 - l.start);
  }

  bool is_removed(std::size_t i) const { return (edits_[i] & removed) != 0; }
  std::uint8_t edits(std::size_t i) const { return edits_[i]; }

  std::string_view current_tag(std::size_t i) const {
    if (edits_[i] & linked) return gedcom7_ ? "SNOTE"sv : "NOTE"sv;
    return tag(i);
  }

  std::optional<std::string_view> current_value(std::size_t i) const {
    if (edits_[i] & value_dropped) return std::nullopt;
    if (edits_[i] & linked) return links_.at(i);
    return written_value(i);
  }

  // One past the last line below line i.
  std::size_t subtree_end(std::size_t i) const {
    std::size_t j = i + 1;
    while (j < lines_.size() && lines_[j].level > lines_[i].level) ++j;
    return j;
  }

  void remove_subtree(std::size_t i) {
    const std::size_t end = subtree_end(i);
    for (std::size_t j = i; j < end; ++j) edits_[j] |= removed;
  }

  void link(std::size_t i, std::string_view pointer) {
    edits_[i] |= linked;
    links_[i] = pointer;
  }

  void drop_value(std::size_t i) { edits_[i] |= value_dropped; }

  // The node_value_text of line i from its own value and its CONC and CONT
  // lines.
  std::optional<std::string> value_text(std::size_t i) const {
    auto unescaped_lead = [](std::string_view v) {
      if (v.size() > 1 && v[0] == '@' && v[1] == '@') v.remove_prefix(1);
      return v;
    };
    const std::optional<std::string_view> own = written_value(i);
    bool present = own.has_value();
    std::string out(unescaped_lead(own.value_or(std::string_view{})));
    const std::size_t end = subtree_end(i);
    for (std::size_t j = i + 1; j < end; ++j) {
      if (level(j) != level(i) + 1 || is_removed(j)) continue;
      const std::string_view t = tag(j);
      if (t == "CONC"sv) {
        present = true;
        out += written_value(j).value_or(std::string_view{});
      } else if (t == "CONT"sv) {
        present = true;
        out += '\n';
        out += unescaped_lead(written_value(j).value_or(std::string_view{}));
      }
    }
    if (!present || out.empty()) return std::nullopt;
    return out;
  }

  bool has_continuation_line(std::size_t i) const {
    const std::size_t end = subtree_end(i);
    for (std::size_t j = i + 1; j < end; ++j) {
      if (level(j) != level(i) + 1 || is_removed(j)) continue;
      const std::string_view t = tag(j);
      if (t == "CONT"sv || t == "CONC"sv) return true;
    }
    return false;
  }

 private:
  std::size_t head_start(std::size_t i) const {
    return lines_[i].start + (lines_[i].level < 10 ? 2 : 3);
  }

  std::string_view text_;
  const std::vector<WrittenLine>& lines_;
  bool gedcom7_;
  std::vector<std::uint8_t> edits_;
  std::unordered_map<std::size_t, std::string_view> links_;
};

// Whether the logged lines stand for the nodes the text reads back as.
bool reads_back_as_logged(std::string_view text, const LineLog& log, const LoggedLines& lines, bool gedcom7) {
  if (!log.reads_as_written || text.size() >= std::numeric_limits<std::uint32_t>::max()) return false;
  const std::size_t n = lines.size();
  if (n < 2 || lines.level(0) != 0 || lines.head(0) != "HEAD"sv || lines.level(n - 1) != 0 ||
      lines.head(n - 1) != "TRLR"sv)
    return false;
  for (std::size_t i = 1; i + 1 < n; ++i) {
    const unsigned level = lines.level(i);
    const unsigned before = lines.level(i - 1);
    const std::string_view tag = lines.tag(i);
    if (level > before + 1) return false;
    if (level == 0 && (tag == "HEAD"sv || tag == "TRLR"sv)) return false;
    if (!gedcom7) continue;
    if (tag == "CONC"sv) return false;
    const bool after_cont = lines.tag(i - 1) == "CONT"sv;
    if (after_cont && level > before) return false;
    if (tag == "CONT"sv && level > 0 && !(level == before + 1 || (level == before && after_cont))) return false;
  }
  if (static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) != n) return false;
  if (std::memchr(text.data(), '\r', text.size()) != nullptr) return false;
  return core::is_valid_utf8(text);
}

bool is_note_tag(std::string_view tag) { return tag == "NOTE"sv || tag == "SNOTE"sv; }

bool is_continuation_tag(std::string_view tag) { return tag == "CONT"sv || tag == "CONC"sv; }

void link_logged_notes(LoggedLines& lines, std::size_t records_end) {
  std::unordered_map<std::string, std::string_view> shared;
  for (std::size_t i = 1; i < records_end; ++i) {
    if (lines.level(i) != 0 || !is_note_tag(lines.tag(i)) || lines.xref(i).empty()) continue;
    if (auto t = lines.value_text(i)) shared.try_emplace(std::move(*t), lines.xref(i));
  }
  if (shared.empty()) return;
  std::size_t i = 1;
  while (i < records_end && lines.level(i) != 0) ++i;  // the header is not linked
  while (i < records_end) {
    if (lines.level(i) == 0 && is_note_tag(lines.tag(i))) {
      i = lines.subtree_end(i);
      continue;
    }
    if (lines.level(i) != 0 && !lines.is_removed(i) && is_note_tag(lines.tag(i))) {
      const std::optional<std::string_view> v = lines.written_value(i);
      if (!v || !is_pointer_value(*v)) {
        if (auto t = lines.value_text(i)) {
          if (auto it = shared.find(*t); it != shared.end()) {
            const std::size_t end = lines.subtree_end(i);
            for (std::size_t j = i + 1; j < end; ++j)
              if (lines.level(j) == lines.level(i) + 1 && is_continuation_tag(lines.tag(j))) lines.remove_subtree(j);
            lines.link(i, it->second);
          }
        }
      }
    }
    ++i;
  }
}

void prune_logged_pointers(LoggedLines& lines, std::size_t records_end, bool gedcom7) {
  std::unordered_set<std::string_view> records;
  std::size_t record_count = 0;
  for (std::size_t i = 1; i < records_end; ++i) record_count += lines.level(i) == 0 ? 1 : 0;
  records.reserve(record_count);
  for (std::size_t i = 1; i < records_end; ++i)
    if (lines.level(i) == 0 && !lines.xref(i).empty()) records.insert(lines.xref(i));
  for (std::size_t i = 1; i < records_end; ++i) {
    if (lines.level(i) == 0 || lines.is_removed(i)) continue;
    const std::string_view tag = lines.current_tag(i);
    const std::optional<std::string_view> value = lines.current_value(i);
    if (!gedcom7 && tag == "REPO"sv && value == "@VOID@"sv && i + 1 < records_end && lines.level(i + 1) > lines.level(i)) {
      lines.drop_value(i);
      continue;
    }
    if (is_continuation_tag(tag) || !value || !is_pointer_value(*value)) continue;
    if (records.contains(*value) || (gedcom7 && *value == "@VOID@"sv)) continue;
    lines.remove_subtree(i);
  }
}

SchemaResult declare_schema(const LoggedLines& lines, std::size_t records_end, const std::vector<Node>& header_extensions) {
  UsedTags used;
  std::string path;
  std::vector<std::size_t> path_ends(max_node_level + 2, 0);
  for (std::size_t i = 0; i < records_end; ++i) {
    if (lines.is_removed(i)) continue;
    const unsigned level = lines.level(i);
    const std::string_view tag = lines.current_tag(i);
    path.resize(path_ends[level]);
    if (text::starts_with(tag, "_")) {
      auto it = used.find(tag);
      if (it == used.end()) it = used.emplace(std::string(tag), std::set<std::string, std::less<>>{}).first;
      if (!it->second.contains(path)) it->second.insert(path);
    }
    if (level > 0) path += '/';
    path += tag;
    path_ends[level + 1] = path.size();
  }
  KeptSchema kept = read_kept_schema(header_extensions);
  const std::set<std::string> unused_declared = declared_tags_not_used(kept, used);
  if (!unused_declared.empty()) {
    std::set<std::string> found;
    for (std::size_t i = 0; i < records_end; ++i)
      if (!lines.is_removed(i))
        if (auto v = lines.current_value(i)) find_declared_tags_in_value(*v, unused_declared, found);
    for (const std::string& tag : found) used[tag];
  }
  return declare_extension_tags(std::move(kept), used);
}

// Writes line i as write_kept_node writes its node; a line it would write
// unchanged is copied.
void write_line(GedcomLineWriter& w, const LoggedLines& lines, std::size_t i) {
  const std::uint8_t edits = lines.edits(i);
  const unsigned level = lines.level(i);
  std::optional<std::string_view> value = lines.current_value(i);
  // 7.0 joins a line's CONT lines to its value and cuts it again at the
  // same line breaks, without escaping them.
  const bool continuation = w.gedcom7 && level > 0 && lines.tag(i) == "CONT"sv;
  std::string escaped;
  if (!continuation && value && value->front() == '@' && !text::starts_with(*value, "@@") &&
      !text::starts_with(*value, "@#D") && !is_pointer_value(*value)) {
    escaped.reserve(value->size() + 1);
    escaped.push_back('@');
    escaped.append(*value);
    value = escaped;
  }
  const bool cut = !w.gedcom7 && value && value->size() > conc_limit && !lines.has_continuation_line(i);
  if (edits == unchanged && escaped.empty() && !cut) {
    w.text += lines.whole(i);
    return;
  }
  std::string retagged;
  std::string_view head = lines.head(i);
  if (edits & linked) {
    head = lines.current_tag(i);
    if (!lines.xref(i).empty()) {
      retagged = std::string(lines.xref(i)) + " " + std::string(head);
      head = retagged;
    }
  }
  if (cut)
    split_cont_conc(w, level, head, *value, true);
  else
    write_gedcom_line(w, level, head, value.value_or(std::string_view{}));
}

}  // namespace

std::optional<GedcomWriteOutput> finish_logged_lines(std::string_view text, const LineLog& log, bool gedcom7,
                                                     const std::vector<Node>& header_extensions) {
  LoggedLines lines(text, log.lines, gedcom7);
  if (!reads_back_as_logged(text, log, lines, gedcom7)) return std::nullopt;
  const std::size_t records_end = lines.size() - 1;  // the trailer is written afresh

  link_logged_notes(lines, records_end);
  prune_logged_pointers(lines, records_end, gedcom7);

  GedcomWriteOutput out;
  std::optional<Node> schma;
  if (gedcom7) {
    SchemaResult schema = declare_schema(lines, records_end, header_extensions);
    schma = std::move(schema.schma);
    out.undeclared_tags = std::move(schema.undeclared_tags);
    out.warnings = std::move(schema.warnings);
  }

  GedcomLineWriter w{{}, gedcom7};
  w.text.reserve(text.size() + 1024);
  std::size_t i = 0;
  for (; i < records_end && (i == 0 || lines.level(i) != 0); ++i)
    if (!lines.is_removed(i)) write_line(w, lines, i);
  if (schma) write_kept_node(w, 1, *schma);
  for (; i < records_end; ++i)
    if (!lines.is_removed(i)) write_line(w, lines, i);
  write_gedcom_line(w, 0, "TRLR", "");
  out.text = std::move(w.text);
  return out;
}

}  // namespace qvl::gedcom
