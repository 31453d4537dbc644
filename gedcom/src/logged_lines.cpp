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
#include <array>
#include <cstring>
#include <limits>
#include <unordered_map>

namespace qvl::gedcom {

namespace {

constexpr std::size_t writer_conc_limit = 200;  // the line writer's CONC length

// The edits of one line.
enum Edit : std::uint8_t {
  Unchanged = 0,
  Removed = 1,       // left out with the lines below it
  Linked = 2,        // an inline note now pointing at a shared note
  ValueDropped = 4,  // 5.5.1: a REPO @VOID@ line that keeps only its sub-lines
  KeptPointer = 8,   // a pointer value that was checked and stays
};

class LoggedLines {
 public:
  LoggedLines(std::string_view text, const std::vector<WrittenLine>& lines, bool gedcom7)
      : text_(text), lines_(lines), gedcom7_(gedcom7), edits_(lines.size(), Unchanged) {}

  std::size_t size() const { return lines_.size(); }
  unsigned level(std::size_t i) const { return lines_[i].level; }

  KnownTag known(std::size_t i) const { return lines_[i].known; }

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

  bool is_removed(std::size_t i) const { return (edits_[i] & Removed) != 0; }
  std::uint8_t edits(std::size_t i) const { return edits_[i]; }

  std::string_view current_tag(std::size_t i) const {
    if (edits_[i] & Linked) return gedcom7_ ? "SNOTE"sv : "NOTE"sv;
    return tag(i);
  }

  std::optional<std::string_view> current_value(std::size_t i) const {
    if (edits_[i] & ValueDropped) return std::nullopt;
    if (edits_[i] & Linked) return links_.at(i);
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
    for (std::size_t j = i; j < end; ++j) edits_[j] |= Removed;
  }

  void link(std::size_t i, std::string_view pointer) {
    edits_[i] |= Linked;
    links_[i] = pointer;
  }

  void drop_value(std::size_t i) { edits_[i] |= ValueDropped; }

  void keep_pointer(std::size_t i) { edits_[i] |= KeptPointer; }

  // Whether current_tag(i) begins with "_".
  bool has_extension_tag(std::size_t i) const { return (edits_[i] & Linked) == 0 && lines_[i].extension; }

  // Whether line i has a value that begins with "@" as written.
  bool value_starts_with_at(std::size_t i) const {
    const WrittenLine& l = lines_[i];
    return l.value != l.end && text_[l.value] == '@';
  }

  // Whether the value as written would be cut into CONC lines by its size.
  bool value_longer_than(std::size_t i, std::size_t size) const {
    const WrittenLine& l = lines_[i];
    return l.end - l.value > size;
  }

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
      if (known(j) == KnownTag::Conc) {
        present = true;
        out += written_value(j).value_or(std::string_view{});
      } else if (known(j) == KnownTag::Cont) {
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
      if (known(j) == KnownTag::Cont || known(j) == KnownTag::Conc) return true;
    }
    return false;
  }

 private:
  std::size_t head_start(std::size_t i) const { return lines_[i].start + (lines_[i].level < 10 ? 2 : 3); }

  std::string_view text_;
  const std::vector<WrittenLine>& lines_;
  bool gedcom7_;
  std::vector<std::uint8_t> edits_;
  std::unordered_map<std::size_t, std::string_view> links_;
};

// The line feeds of a whole file, counted in blocks whose counts fit a byte
// so the compiler can test many bytes at once.
std::size_t line_feed_count(std::string_view text) {
  constexpr std::size_t block = 255;
  std::size_t count = 0;
  for (std::size_t start = 0; start < text.size(); start += block) {
    const std::size_t end = std::min(text.size(), start + block);
    std::uint8_t in_block = 0;
    for (std::size_t i = start; i < end; ++i) in_block += text[i] == '\n' ? 1 : 0;
    count += in_block;
  }
  return count;
}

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
    const KnownTag tag = lines.known(i);
    if (level > before + 1) return false;
    if (level == 0 && (tag == KnownTag::Head || tag == KnownTag::Trlr)) return false;
    if (!gedcom7) continue;
    if (tag == KnownTag::Conc) return false;
    const bool after_cont = lines.known(i - 1) == KnownTag::Cont;
    if (after_cont && level > before) return false;
    if (tag == KnownTag::Cont && level > 0 && !(level == before + 1 || (level == before && after_cont))) return false;
  }
  // A line feed inside a value would start a line of its own.
  if (line_feed_count(text) != n) return false;
  if (std::memchr(text.data(), '\r', text.size()) != nullptr) return false;
  return core::is_valid_utf8(text);
}

bool is_note_tag(KnownTag tag) { return tag == KnownTag::Note || tag == KnownTag::Snote; }

bool is_continuation_tag(KnownTag tag) { return tag == KnownTag::Cont || tag == KnownTag::Conc; }

void link_logged_notes(LoggedLines& lines, std::size_t records_end) {
  std::unordered_map<std::string, std::string_view> shared;
  for (std::size_t i = 1; i < records_end; ++i) {
    if (lines.level(i) != 0 || !is_note_tag(lines.known(i)) || lines.xref(i).empty()) continue;
    if (auto t = lines.value_text(i)) shared.try_emplace(std::move(*t), lines.xref(i));
  }
  if (shared.empty()) return;
  std::size_t i = 1;
  while (i < records_end && lines.level(i) != 0) ++i;  // the header is not linked
  while (i < records_end) {
    if (lines.level(i) == 0 && is_note_tag(lines.known(i))) {
      i = lines.subtree_end(i);
      continue;
    }
    if (lines.level(i) != 0 && !lines.is_removed(i) && is_note_tag(lines.known(i))) {
      const std::optional<std::string_view> v = lines.written_value(i);
      if (!v || !is_pointer_value(*v)) {
        if (auto t = lines.value_text(i)) {
          if (auto it = shared.find(*t); it != shared.end()) {
            const std::size_t end = lines.subtree_end(i);
            for (std::size_t j = i + 1; j < end; ++j)
              if (lines.level(j) == lines.level(i) + 1 && is_continuation_tag(lines.known(j))) lines.remove_subtree(j);
            lines.link(i, it->second);
          }
        }
      }
    }
    ++i;
  }
}

// The identifiers of the file's records, as views on the text. A file has
// one pointer line for every few lines, so the lookups are kept to a short
// hash of the few bytes and a probe or two of one flat table that is at
// least twice as large as the records.
class RecordXrefs {
 public:
  explicit RecordXrefs(std::size_t records) {
    std::size_t slots = 16;
    while (slots < 2 * records) slots *= 2;
    slots_.resize(slots);
  }

  void insert(std::string_view xref) {
    std::string_view& slot = slots_[slot_of(xref)];
    if (slot.data() == nullptr) slot = xref;
  }

  bool contains(std::string_view xref) const { return slots_[slot_of(xref)].data() != nullptr; }

 private:
  // The slot holding the identifier, or the empty one where it would go.
  std::size_t slot_of(std::string_view xref) const {
    std::uint64_t hash = 14695981039346656037u;  // FNV-1a
    for (char c : xref) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211u;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = static_cast<std::size_t>(hash) & mask;; i = (i + 1) & mask)
      if (slots_[i].data() == nullptr || slots_[i] == xref) return i;
  }

  std::vector<std::string_view> slots_;  // data() is null in an empty slot
};

void prune_logged_pointers(LoggedLines& lines, std::size_t records_end, bool gedcom7) {
  std::size_t record_count = 0;
  for (std::size_t i = 1; i < records_end; ++i) record_count += lines.level(i) == 0 ? 1 : 0;
  RecordXrefs records(record_count);
  for (std::size_t i = 1; i < records_end; ++i)
    if (lines.level(i) == 0 && !lines.xref(i).empty()) records.insert(lines.xref(i));
  for (std::size_t i = 1; i < records_end; ++i) {
    if (lines.level(i) == 0 || lines.is_removed(i)) continue;
    // Only NOTE and SNOTE lines are linked, so the tag as written is known.
    const KnownTag tag = lines.known(i);
    // Most lines are neither pointers nor edited: nothing to look at.
    if (lines.edits(i) == Unchanged && tag != KnownTag::Repo && !lines.value_starts_with_at(i)) continue;
    const std::optional<std::string_view> value = lines.current_value(i);
    const bool has_lines_below = i + 1 < records_end && lines.level(i + 1) > lines.level(i);
    if (!gedcom7 && tag == KnownTag::Repo && value == "@VOID@"sv && has_lines_below) {
      lines.drop_value(i);
      continue;
    }
    if (!value || value->front() != '@' || is_continuation_tag(tag) || !is_pointer_value(*value)) continue;
    if (records.contains(*value) || (gedcom7 && *value == "@VOID@"sv)) {
      lines.keep_pointer(i);
      continue;
    }
    lines.remove_subtree(i);
  }
}

SchemaResult declare_schema(const LoggedLines& lines, std::size_t records_end, bool extension_tags,
                            const std::vector<Node>& header_extensions) {
  UsedTags used;
  // The lines above the line: the last kept line of each lower level, as
  // levels never jump by more than one. Their tags are only looked at for
  // the few extension tags, and not walked at all when no line has one.
  std::array<std::size_t, max_node_level + 1> above{};
  std::string context;
  for (std::size_t i = 0; extension_tags && i < records_end; ++i) {
    if (lines.is_removed(i)) continue;
    const unsigned level = lines.level(i);
    above[level] = i;
    if (lines.has_extension_tag(i)) {
      const std::string_view tag = lines.current_tag(i);
      context.clear();
      for (std::size_t k = 0; k < level; ++k) {
        if (k) context += '/';
        context += lines.current_tag(above[k]);
      }
      auto it = used.find(tag);
      if (it == used.end()) it = used.emplace(std::string(tag), std::set<std::string, std::less<>>{}).first;
      if (!it->second.contains(context)) it->second.insert(context);
    }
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

// How line i comes out differently from the line as written: a leading "@"
// doubled, or (5.5.1) a long value cut into CONC lines.
struct LineChange {
  bool escape = false;
  bool cut = false;
};

// What write_kept_node would change in line i's node; nothing when it
// writes the line as it was written.
std::optional<LineChange> line_change(const LoggedLines& lines, std::size_t i, bool gedcom7) {
  // Most lines: written as they were, with nothing to escape or cut.
  const std::uint8_t edits = lines.edits(i) & ~KeptPointer;
  if (edits == Unchanged && ((lines.edits(i) & KeptPointer) != 0 || !lines.value_starts_with_at(i)) &&
      (gedcom7 || !lines.value_longer_than(i, writer_conc_limit)))
    return std::nullopt;
  const std::optional<std::string_view> value = lines.current_value(i);
  // 7.0 joins a line's CONT lines to its value and cuts it again at the
  // same line breaks, without escaping them.
  const bool continuation = gedcom7 && lines.level(i) > 0 && lines.known(i) == KnownTag::Cont;
  LineChange change;
  change.escape = !continuation && value && value->front() == '@' && !text::starts_with(*value, "@@") &&
                  !text::starts_with(*value, "@#D") && (lines.edits(i) & KeptPointer) == 0 && !is_pointer_value(*value);
  const std::size_t size = value ? value->size() + (change.escape ? 1 : 0) : 0;
  change.cut = !gedcom7 && size > writer_conc_limit && !lines.has_continuation_line(i);
  if (edits == Unchanged && !change.escape && !change.cut) return std::nullopt;
  return change;
}

void write_changed_line(GedcomLineWriter& w, const LoggedLines& lines, std::size_t i, LineChange change) {
  std::optional<std::string_view> value = lines.current_value(i);
  std::string escaped;
  if (change.escape) {
    escaped.reserve(value->size() + 1);
    escaped.push_back('@');
    escaped.append(*value);
    value = escaped;
  }
  std::string retagged;
  std::string_view head = lines.head(i);
  if (lines.edits(i) & Linked) {
    head = lines.current_tag(i);
    if (!lines.xref(i).empty()) {
      retagged = std::string(lines.xref(i)) + " " + std::string(head);
      head = retagged;
    }
  }
  if (change.cut)
    split_cont_conc(w, lines.level(i), head, *value, true);
  else
    write_gedcom_line(w, lines.level(i), head, value.value_or(std::string_view{}));
}

// The final text. Most lines come out as written; those are copied in runs
// of lines that follow each other in the first pass's text. A file whose
// lines all come out as written in one run is the first pass's text itself.
// Given a sink, the text goes there in pieces of about `sink_piece` bytes,
// and long runs straight from the first pass's text, so it is never held
// twice.
class FinalText {
 public:
  FinalText(std::string_view first_pass, bool gedcom7, const TextSink* sink)
      : first_pass_(first_pass), w_{{}, gedcom7}, sink_(sink) {}

  void line(const LoggedLines& lines, std::size_t i) {
    if (auto change = line_change(lines, i, w_.gedcom7)) {
      flush();
      write_changed_line(w_, lines, i, *change);
      return;
    }
    const std::string_view whole = lines.whole(i);
    const auto start = static_cast<std::size_t>(whole.data() - first_pass_.data());
    if (start != run_end_) {
      flush();
      run_start_ = start;
    }
    run_end_ = start + whole.size();
  }

  // The writer for lines written afresh, with the lines so far in it.
  GedcomLineWriter& writer() {
    flush();
    return w_;
  }

  // The whole text with the trailer; `first_pass_text` (the text viewed) is
  // taken over when the lines so far are its beginning.
  // With a sink, the text is all in it and the result is empty.
  std::string finish(std::string& first_pass_text) {
    if (copying_ || sink_) {
      flush();
    } else {
      first_pass_text.resize(run_end_);
      w_.text = std::move(first_pass_text);
    }
    write_gedcom_line(w_, 0, "TRLR", "");
    if (sink_) {
      (*sink_)(w_.text);
      w_.text.clear();
    }
    return std::move(w_.text);
  }

 private:
  static constexpr std::size_t sink_piece = 1 << 20;

  void flush() {
    const std::string_view run = first_pass_.substr(run_start_, run_end_ - run_start_);
    run_start_ = run_end_ = 0;
    if (sink_) {
      if (run.size() >= sink_piece) {
        pass_on_buffer();
        (*sink_)(run);
        return;
      }
      w_.text.append(run);
      if (w_.text.size() >= sink_piece) pass_on_buffer();
      return;
    }
    if (!copying_) {
      w_.text.reserve(first_pass_.size() + 1024);
      copying_ = true;
    }
    w_.text.append(run);
  }

  void pass_on_buffer() {
    if (w_.text.empty()) return;
    (*sink_)(w_.text);
    w_.text.clear();
  }

  std::string_view first_pass_;
  GedcomLineWriter w_;
  const TextSink* sink_;  // where the text goes; none: it is returned
  bool copying_ = false;  // the lines so far are in w_.text; until then they are the first pass's from its start
  std::size_t run_start_ = 0;
  std::size_t run_end_ = 0;
};

}  // namespace

std::optional<GedcomWriteOutput> finish_logged_lines(std::string& text, const LineLog& log, bool gedcom7,
                                                     const std::vector<Node>& header_extensions, const TextSink* sink) {
  LoggedLines lines(text, log.lines, gedcom7);
  if (!reads_back_as_logged(text, log, lines, gedcom7)) return std::nullopt;
  const std::size_t records_end = lines.size() - 1;  // the trailer is written afresh

  link_logged_notes(lines, records_end);
  prune_logged_pointers(lines, records_end, gedcom7);

  GedcomWriteOutput out;
  std::optional<Node> schma;
  if (gedcom7) {
    SchemaResult schema = declare_schema(lines, records_end, log.extension_tags, header_extensions);
    schma = std::move(schema.schma);
    out.undeclared_tags = std::move(schema.undeclared_tags);
    out.warnings = std::move(schema.warnings);
  }

  FinalText final_text(text, gedcom7, sink);
  std::size_t i = 0;
  for (; i < records_end && (i == 0 || lines.level(i) != 0); ++i)
    if (!lines.is_removed(i)) final_text.line(lines, i);
  if (schma) write_kept_node(final_text.writer(), 1, *schma);
  for (; i < records_end; ++i)
    if (!lines.is_removed(i)) final_text.line(lines, i);
  out.text = final_text.finish(text);
  return out;
}

}  // namespace qvl::gedcom
