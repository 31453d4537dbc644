// The GEDCOM writer. It works on its own copy of the document: media links
// become pointers to shared OBJE records, records get identifiers, kept
// records are renamed where they clash; then pass 1 writes the text line by
// line, logging where each line's fields lie, and pass 2 links notes, prunes
// dangling pointers and (7.0) declares the extension tags on the logged
// lines before writing the text again. Only when a line would not read back
// as written does pass 2 read the text back as nodes instead. A streamed
// file's persons and families may wait on disk during pass 1 and its final
// text go to a sink in pieces, so a large file is held once, and only once
// its records are made.
#include "qvl/gedcom/writer.hpp"

#include "qvl/core/unicode.hpp"
#include "qvl/gedcom/lexer.hpp"
#include "qvl/gedcom/line_writer.hpp"
#include "qvl/gedcom/record_writer.hpp"
#include "qvl/json/large_pages.hpp"
#include "spilled_lines.hpp"
#include "text.hpp"
#include "writer_internal.hpp"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cstring>
#include <optional>
#include <limits>
#include <type_traits>
#include <vector>

namespace qvl::gedcom {

namespace {

// What one record of a family tree takes in a file, about: a person with a
// name, a few facts and links to families.
constexpr std::size_t bytes_per_record = 256;
constexpr std::size_t lines_per_record = 16;

// The media links of one person or family become pointers to the media
// records, appending the records they are the first to use.
template <class Record>
void prepare_record_media(std::vector<GMediaObject>& records, Record& record) {
  static const std::vector<std::string> no_paths;
  prepare_media_links(records, record.media, record.media_files);
  for (GCitationRecord& c : record.citations) prepare_media_links(records, c.media, no_paths);
  for (GEvent& e : record.events) {
    prepare_media_links(records, e.media, no_paths);
    for (GCitationRecord& c : e.citations) prepare_media_links(records, c.media, no_paths);
  }
}

// The same for the sources and stand-alone citations, which use the media
// records before any person does.
void prepare_other_media(GedcomDocument& doc) {
  static const std::vector<std::string> no_paths;
  for (GSource& s : doc.sources) prepare_media_links(doc.media, s.media, no_paths);
  for (GCitationRecord& c : doc.citations) prepare_media_links(doc.media, c.media, no_paths);
}

void prepare_media(GedcomDocument& doc) {
  prepare_other_media(doc);
  for (GIndividual& p : doc.individuals) prepare_record_media(doc.media, p);
  for (GFamily& f : doc.families) prepare_record_media(doc.media, f);
}

std::string choose_submitter_xref(const GedcomDocument& doc, const StreamedXrefs& streamed) {
  XrefSet used = collect_used_xrefs(doc, 'U');
  for (unsigned long n = 1;; ++n) {
    std::string candidate = "U" + std::to_string(n);
    if (!used.contains(candidate) && !streamed(candidate)) return candidate;
  }
}

std::string system_identifier(std::string_view product) {
  std::string joined;
  for (std::string_view piece : core::split_white_space(product)) {
    if (!joined.empty()) joined += '-';
    joined += piece;
  }
  return joined.empty() ? std::string("QUORVEL") : core::to_upper(joined);
}

// The media type a file name's extension names; nothing for one that
// names none the writer knows.
std::optional<std::string_view> media_type_of_extension(std::string_view extension) {
  static constexpr std::pair<std::string_view, std::string_view> types[] = {
      {"aif", "audio/aiff"},        {"aiff", "audio/aiff"},        {"avi", "video/x-msvideo"},
      {"bmp", "image/bmp"},         {"doc", "application/msword"}, {"gif", "image/gif"},
      {"htm", "text/html"},         {"html", "text/html"},         {"jpeg", "image/jpeg"},
      {"jpg", "image/jpeg"},        {"mov", "video/quicktime"},    {"mp3", "audio/mpeg"},
      {"mp4", "video/mp4"},         {"mpeg", "video/mpeg"},        {"mpg", "video/mpeg"},
      {"pdf", "application/pdf"},   {"png", "image/png"},          {"rtf", "application/rtf"},
      {"tex", "application/x-tex"}, {"tif", "image/tiff"},         {"tiff", "image/tiff"},
      {"txt", "text/plain"},        {"wav", "audio/wav"},
  };
  const std::string lower = core::ascii_to_lower(extension);
  for (const auto& [word, type] : types)
    if (lower == word) return type;
  return std::nullopt;
}

std::string_view file_extension(std::string_view file) {
  const std::size_t dot = file.rfind('.');
  const std::size_t slash = file.find_last_of("/\\");
  if (dot == std::string_view::npos || (slash != std::string_view::npos && slash > dot)) return {};
  return file.substr(dot + 1);
}

// The FORM value of a media file for the target version. 7.0 wants a media
// type: a file-type word names one by the extension it stands for, "URL"
// (a web link) by the link's own extension, else the page it opens.
std::string media_form(const GMediaFile& f, bool gedcom7) {
  if (f.format && !f.format->empty()) {
    const std::string& v = *f.format;
    const std::size_t slash = v.rfind('/');
    if (!gedcom7) return slash == std::string::npos ? v : v.substr(slash + 1);
    if (slash != std::string::npos) return v;
    if (auto type = media_type_of_extension(v)) return std::string(*type);
    if (core::ascii_to_lower(v) == "url"sv)
      return std::string(media_type_of_extension(file_extension(f.file)).value_or("text/html"));
    return "application/octet-stream";
  }
  if (f.format) return gedcom7 ? "application/octet-stream" : "";
  const std::size_t dot = f.file.rfind('.');
  const std::string ext = core::ascii_to_lower(dot == std::string::npos ? f.file : f.file.substr(dot + 1));
  std::string type = "application/octet-stream";
  if (ext == "jpg"sv || ext == "jpeg"sv)
    type = "image/jpeg";
  else if (ext == "png"sv)
    type = "image/png";
  else if (ext == "bmp"sv)
    type = "image/bmp";
  else if (ext == "gif"sv)
    type = "image/gif";
  else if (ext == "pdf"sv)
    type = "application/pdf";
  else if (ext == "txt"sv)
    type = "text/plain";
  return gedcom7 ? type : type.substr(type.find('/') + 1);
}

// A file reference as a 7.0 URL: web and file URLs as they are, a Windows
// drive or network path and an absolute path as a file URL, a relative path
// with "/" between its folders; characters a URL cannot hold percent-encoded.
// Nothing for a URL of another scheme ("mailto:"), which 7.0 has no file for.
std::optional<std::string> gedcom7_file_reference(std::string_view file) {
  auto encoded = [](std::string_view path) {
    static constexpr std::string_view hex = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < path.size(); ++i) {
      const auto c = static_cast<unsigned char>(path[i]);
      const bool escape_sign = c == '%' && i + 2 < path.size() &&
                               std::isxdigit(static_cast<unsigned char>(path[i + 1])) &&
                               std::isxdigit(static_cast<unsigned char>(path[i + 2]));
      if (c == '\\') {
        out += '/';
      } else if (c <= ' ' || c == 0x7F || (c == '%' && !escape_sign) ||
                 std::string_view("\"<>^`{|}").find(static_cast<char>(c)) != std::string_view::npos) {
        out += '%';
        out += hex[c >> 4];
        out += hex[c & 0xF];
      } else {
        out += static_cast<char>(c);
      }
    }
    return out;
  };
  const bool drive = file.size() >= 2 && std::isalpha(static_cast<unsigned char>(file[0])) && file[1] == ':';
  if (drive) return "file:///" + encoded(file);
  if (text::starts_with(file, "\\\\")) return "file:" + encoded(file);
  if (text::starts_with(file, "/")) return "file://" + encoded(file);
  const std::size_t colon = file.find(':');
  const std::size_t slash = file.find_first_of("/\\");
  if (colon != std::string_view::npos && (slash == std::string_view::npos || colon < slash)) {
    const std::string scheme = core::ascii_to_lower(file.substr(0, colon));
    if (scheme != "http"sv && scheme != "https"sv && scheme != "ftp"sv && scheme != "file"sv) return std::nullopt;
    return std::string(file);
  }
  return encoded(file);
}

// The HEAD record: this program as the source, the version's GEDC lines,
// the submitter and the kept header extensions.
void write_header(GedcomLineWriter& w, const GedcomDocument& doc, const GedcomHeaderInfo& info,
                  const std::string& submitter) {
  const bool v7 = w.gedcom7;
  write_gedcom_line(w, 0, "HEAD", "");
  write_plain_value(w, 1, "SOUR", system_identifier(info.product_name));
  write_plain_value(w, 2, "NAME", info.product_name);
  write_plain_value(w, 2, "VERS", info.product_version);
  write_gedcom_line(w, 1, "GEDC", "");
  write_gedcom_line(w, 2, "VERS", v7 ? "7.0" : "5.5.1");
  if (!v7) {
    write_gedcom_line(w, 2, "FORM", "LINEAGE-LINKED");
    write_gedcom_line(w, 1, "CHAR", "UTF-8");
  }
  write_gedcom_line(w, 1, "SUBM", record_pointer(submitter));
  for (const Node& n : doc.header_extensions)
    if (text::starts_with(n.tag, "_")) write_kept_node(w, 1, n);
}

// The SUBM record the header points to; without a submitter's name the
// program's stands in, as a SUBM must have one.
void write_submitter(GedcomLineWriter& w, const GedcomHeaderInfo& info, const std::string& submitter) {
  write_gedcom_line(w, 0, record_pointer(submitter) + " SUBM", "");
  std::string_view name = text::trim(info.submitter.name);
  escaped(w, 1, "NAME", name.empty() ? std::string_view(info.product_name) : name);
  auto address = nonblank_trimmed_lines(info.submitter.address);
  if (!address.empty()) {
    std::string joined = address.front();
    for (std::size_t i = 1; i < address.size(); ++i) joined += "\n" + address[i];
    escaped(w, 1, "ADDR", joined);
  }
  if (auto phone = text::trim(info.submitter.phone); !phone.empty()) escaped(w, 1, "PHON", phone);
  if (auto email = text::trim(info.submitter.email); !email.empty()) escaped(w, 1, "EMAIL", email);
}

// One REPO record with its note and kept details.
void write_repository(GedcomLineWriter& w, const GRepository& r) {
  write_gedcom_line(w, 0, record_head(r.xref, "REPO"), "");
  if (r.name) escaped(w, 1, "NAME", *r.name);
  if (r.address) escaped(w, 1, "ADDR", *r.address);
  if (r.phone) escaped(w, 1, "PHON", *r.phone);
  if (r.email) escaped(w, 1, "EMAIL", *r.email);
  if (r.extras.record_note) {
    escaped(w, 1, "NOTE", *r.extras.record_note);
    if (r.extras.note_private) write_gedcom_line(w, 2, "_QVL_PRIVATE", "Y");
  }
  write_source_extensions(w, 1, r.extras, true, r.extras.exported_identities);
}

// One SOUR record. A call number without a repository still needs a REPO
// line to stand under (7.0 points it at @VOID@).
void write_source(GedcomLineWriter& w, const GSource& s) {
  write_gedcom_line(w, 0, record_head(s.xref, "SOUR"), "");
  if (s.title) escaped(w, 1, "TITL", *s.title);
  if (s.author) escaped(w, 1, "AUTH", *s.author);
  if (s.publication) escaped(w, 1, "PUBL", *s.publication);
  if (s.text) escaped(w, 1, "TEXT", *s.text);
  if (s.repository)
    write_plain_value(w, 1, "REPO", record_pointer(*s.repository));
  else if (s.call_number)
    write_gedcom_line(w, 1, "REPO", w.gedcom7 ? "@VOID@" : "");
  if (s.call_number) escaped(w, 2, "CALN", *s.call_number);
  write_media_links(w, 1, s.media);
  for (const std::string& note : s.notes) {
    escaped(w, 1, "NOTE", note);
    if (s.extras.note_private) write_gedcom_line(w, 2, "_QVL_PRIVATE", "Y");
  }
  write_source_extensions(w, 1, s.extras, false, s.extras.exported_identities);
}

// One shared OBJE record, its files' FORM and medium in the version's
// words; media without an identifier were never shared and are skipped.
// 7.0 writes each file as a URL and has none for links such as "mailto:":
// such a file is left out, and a record left without files with it (the
// second pass drops the pointers to it).
void write_media_record(GedcomLineWriter& w, const GMediaObject& m, Gedcom7LeftOut& left_out) {
  if (!m.id) return;
  const bool v7 = w.gedcom7;
  std::vector<std::pair<const GMediaFile*, std::string>> files;
  for (const GMediaFile& f : m.files) {
    std::optional<std::string> reference = v7 ? gedcom7_file_reference(f.file) : f.file;
    if (reference)
      files.emplace_back(&f, std::move(*reference));
    else
      ++left_out.lines["OBJE.FILE"];
  }
  if (files.empty() && !m.files.empty()) return;
  write_gedcom_line(w, 0, record_pointer(*m.id) + " OBJE", "");
  for (const auto& [f, reference] : files) {
    write_plain_value(w, 1, "FILE", reference);
    write_plain_value(w, 2, "FORM", media_form(*f, v7));
    if (f->medium) write_plain_value(w, 3, v7 ? "MEDI" : "TYPE", *f->medium);
    if (f->title) escaped(w, 2, "TITL", *f->title);
  }
  // The description is the object's note, as other programs read it.
  if (m.description) escaped(w, 1, "NOTE", *m.description);
  if (m.extras.record_note) {
    escaped(w, 1, "_QVL_RECORD_NOTE", *m.extras.record_note);
    if (m.extras.note_private) write_gedcom_line(w, 2, "_QVL_PRIVATE", "Y");
  }
  write_source_extensions(w, 1, m.extras, false, m.extras.exported_identities);
}

// A kept record as read, but for a kept SUBM (the file has its own) and a
// shared note, which takes the version's tag.
void write_unknown_record(GedcomLineWriter& w, const Node& r) {
  if (r.tag == "SUBM"sv) return;
  if (r.tag == "NOTE"sv || r.tag == "SNOTE"sv) {
    Node copy = r;
    copy.tag = w.gedcom7 ? "SNOTE" : "NOTE";
    write_kept_node(w, 0, copy);
  } else {
    write_kept_node(w, 0, r);
  }
}

// The records before the persons, each line logged for the second pass.
void write_leading_records(GedcomLineWriter& w, const GedcomDocument& doc, const GedcomHeaderInfo& info,
                           const std::string& submitter, Gedcom7LeftOut& left_out) {
  write_header(w, doc, info, submitter);
  write_submitter(w, info, submitter);
  const std::size_t records_start = w.text.size();
  for (const GRepository& r : doc.repositories) write_repository(w, r);
  for (const GSource& s : doc.sources) write_source(w, s);
  for (const GCitationRecord& c : doc.citations) {
    write_gedcom_line(w, 0, "_QVL_CITATION", "");
    write_citations(w, 1, std::vector<GCitationRecord>{c});
  }
  for (const GNote& n : doc.notes) escaped(w, 0, record_pointer(n.xref) + (w.gedcom7 ? " SNOTE" : " NOTE"), n.text);
  for (const GMediaObject& m : doc.media) write_media_record(w, m, left_out);
  if (w.gedcom7) conform_records_to_gedcom7(w, records_start, left_out);
}

// Puts the items from `first` on before those until then, by a copy of the
// shorter side and one block move of the other: std::rotate moves a whole
// file's text byte by byte.
template <class Items>
void move_to_front(Items& items, std::size_t first) {
  using Item = typename Items::value_type;
  static_assert(std::is_trivially_copyable_v<Item>);
  Item* data = items.data();
  const std::size_t size = items.size();
  const std::size_t moved = size - first;
  if (first == 0 || moved == 0) return;
  if (moved <= first) {
    const std::vector<Item> front(data + first, data + size);
    std::memmove(data + moved, data, first * sizeof(Item));
    std::memcpy(data, front.data(), moved * sizeof(Item));
  } else {
    const std::vector<Item> back(data, data + first);
    std::memmove(data, data + first, moved * sizeof(Item));
    std::memcpy(data + moved, back.data(), first * sizeof(Item));
  }
}

// Puts the lines written from `first` on before those written until then,
// in place: the persons and families go after the records that lead them,
// which could only be written once the last family was.
void move_lines_to_front(GedcomLineWriter& w, std::size_t first_byte, std::size_t first_line) {
  LineLog& log = *w.log;
  move_to_front(w.text, first_byte);
  move_to_front(log.lines, first_line);
  // Past what the log can point into, the second pass reads the text.
  if (w.text.size() >= std::numeric_limits<std::uint32_t>::max()) {
    log.reads_as_written = false;
    return;
  }
  const auto moved_lines = log.lines.size() - first_line;
  const auto moved_bytes = static_cast<std::uint32_t>(w.text.size() - first_byte);
  const auto earlier_bytes = static_cast<std::uint32_t>(first_byte);
  for (std::size_t i = 0; i < log.lines.size(); ++i) {
    WrittenLine& line = log.lines[i];
    if (i < moved_lines) {
      line.start -= earlier_bytes;
      line.tag -= earlier_bytes;
      line.value -= earlier_bytes;
      line.end -= earlier_bytes;
    } else {
      line.start += moved_bytes;
      line.tag += moved_bytes;
      line.value += moved_bytes;
      line.end += moved_bytes;
    }
  }
}

// The text in the output, or handed to the sink when there is one.
void deliver_text(GedcomWriteOutput& out, std::string text, const TextSink* sink) {
  if (sink)
    (*sink)(text);
  else
    out.text = std::move(text);
}

// The second pass on the first pass's text: on its logged lines, or, when a
// line would not read back as written, on the text read back.
GedcomWriteOutput finish_text(std::string text, const LineLog& log, const std::vector<Node>& header_extensions,
                              bool gedcom7, const TextSink* sink) {
  if (auto finished = finish_logged_lines(text, log, gedcom7, header_extensions, sink)) return std::move(*finished);

  GedcomWriteOutput out;
  auto parsed = lex_gedcom_lines(text, true);
  if (!parsed) {
    deliver_text(out, std::move(text), sink);
    return out;
  }
  const std::size_t first_size = text.size();
  std::string().swap(text);
  std::unordered_map<std::string, std::string> shared;
  for (const Node& r : parsed->records) {
    if ((r.tag != "NOTE"sv && r.tag != "SNOTE"sv) || !r.xref) continue;
    if (auto t = node_value_text(r)) shared.try_emplace(std::move(*t), *r.xref);
  }
  if (!shared.empty())
    for (Node& r : parsed->records)
      if (r.tag != "NOTE"sv && r.tag != "SNOTE"sv) link_inline_notes(r, shared, gedcom7);

  XrefSet records;
  records.reserve(parsed->records.size());
  for (const Node& r : parsed->records)
    if (r.xref) records.insert(*r.xref);
  prune_dangling_pointers(parsed->header, records, gedcom7);
  for (Node& r : parsed->records) prune_dangling_pointers(r, records, gedcom7);

  if (gedcom7) {
    SchemaResult schema = build_extension_schema(parsed->header, parsed->records, header_extensions);
    if (schema.schma) parsed->header.children.push_back(std::move(*schema.schma));
    out.undeclared_tags = std::move(schema.undeclared_tags);
    out.warnings = std::move(schema.warnings);
  }

  GedcomLineWriter pass2{{}, gedcom7};
  pass2.text.reserve(first_size + 1024);
  write_kept_node(pass2, 0, parsed->header);
  for (const Node& r : parsed->records) write_kept_node(pass2, 0, r);
  write_gedcom_line(pass2, 0, "TRLR", "");
  deliver_text(out, std::move(pass2.text), sink);
  return out;
}

}  // namespace

struct GedcomStreamWriter::State {
  GedcomDocument other;                    // the records other than persons and families
  GedcomHeaderInfo header;                 // the header values
  StreamedXrefs streamed;                  // the identifiers of the records handed over
  RenameTable renames;                     // kept records renamed where they clash
  ConvertedDates dates;                    // shared by every line written
  LineLog people_log;                      // the lines of `people`
  GedcomLineWriter people;                 // the persons and families written so far
  std::vector<GMediaObject> people_media;  // the media objects they link, by first use
  std::size_t expected_records = 0;        // sizes the text
  bool families_begun = false;             // a family was handed over
  std::optional<SpilledLines> spilled;     // where `people` waits when it grows large
  Gedcom7LeftOut left_out;                 // 7.0: the empty lines left out
};

GedcomStreamWriter::GedcomStreamWriter(GedcomDocument other_records, const GedcomHeaderInfo& header,
                                       StreamedXrefs streamed, std::size_t expected_records, LineSpill spill)
    : state_(std::make_unique<State>()) {
  State& s = *state_;
  s.spilled.emplace(std::move(spill));
  s.other = std::move(other_records);
  s.header = header;
  s.streamed = std::move(streamed);
  s.expected_records = expected_records;
  XrefSet used = collect_used_xrefs(s.other, 'X');
  for (auto& r : s.other.sources) assign_record_xref(used, s.streamed, r.xref, "XS");
  for (auto& r : s.other.repositories) assign_record_xref(used, s.streamed, r.xref, "XR");
  drop_notes_without_xref(s.other);
  s.renames = reassign_kept_xrefs(s.other, s.streamed);
  s.people = GedcomLineWriter{{}, header.gedcom7, &s.people_log, &s.dates};
  // Room for what records usually take, so a large file's text and log do
  // not grow (and copy themselves) step by step; pages not written to cost
  // nothing, and those written are mapped in large steps.
  s.people.text.reserve(std::max<std::size_t>(1 << 16, expected_records * bytes_per_record));
  s.people_log.lines.reserve(std::max<std::size_t>(1 << 12, expected_records * lines_per_record));
  json::ask_for_large_pages(s.people.text.data(), s.people.text.capacity());
  json::ask_for_large_pages(s.people_log.lines.data(), s.people_log.lines.capacity() * sizeof(WrittenLine));
}

GedcomStreamWriter::~GedcomStreamWriter() = default;

GedcomDocument& GedcomStreamWriter::other_records() { return state_->other; }

void GedcomStreamWriter::write_individual(GIndividual person) {
  State& s = *state_;
  assert(!s.families_begun);
  prepare_record_media(s.people_media, person);
  if (!s.renames.empty()) rewrite_record_pointers(person, s.renames);
  const std::size_t start = s.people.text.size();
  gedcom::write_individual(s.people, person);
  if (s.people.gedcom7) conform_records_to_gedcom7(s.people, start, s.left_out);
  s.spilled->park_if_large(s.people, s.people_log);
}

void GedcomStreamWriter::write_family(GFamily family) {
  State& s = *state_;
  s.families_begun = true;
  prepare_record_media(s.people_media, family);
  if (!s.renames.empty()) rewrite_record_pointers(family, s.renames);
  const std::size_t start = s.people.text.size();
  gedcom::write_family(s.people, family);
  if (s.people.gedcom7) conform_records_to_gedcom7(s.people, start, s.left_out);
  s.spilled->park_if_large(s.people, s.people_log);
}

GedcomWriteOutput GedcomStreamWriter::finish() { return finish_into(nullptr); }

GedcomWriteOutput GedcomStreamWriter::finish(const TextSink& sink) { return finish_into(&sink); }

GedcomWriteOutput GedcomStreamWriter::finish_into(const TextSink* sink) {
  State& s = *state_;
  GedcomDocument& doc = s.other;
  prepare_other_media(doc);
  // The persons' media records come after those the sources and
  // stand-alone citations use, each once.
  for (GMediaObject& media : s.people_media)
    if (std::find(doc.media.begin(), doc.media.end(), media) == doc.media.end()) doc.media.push_back(std::move(media));
  std::vector<GMediaObject>().swap(s.people_media);
  if (!s.renames.empty()) rewrite_kept_pointers(doc, s.renames);
  const std::string submitter = choose_submitter_xref(doc, s.streamed);

  // The leading records are written after the persons and families, then
  // moved before them.
  GedcomLineWriter& pass1 = s.people;
  if (auto back = s.spilled->bring_back(pass1, s.people_log); !back) {
    GedcomWriteOutput failed;
    failed.failure = std::move(back.error());
    return failed;
  }
  s.spilled.reset();
  const std::size_t people_bytes = pass1.text.size();
  const std::size_t people_lines = s.people_log.lines.size();
  write_leading_records(pass1, doc, s.header, submitter, s.left_out);
  move_lines_to_front(pass1, people_bytes, people_lines);
  const std::size_t unknown_start = pass1.text.size();
  for (const Node& r : doc.unknown_records) write_unknown_record(pass1, r);
  if (pass1.gedcom7) conform_records_to_gedcom7(pass1, unknown_start, s.left_out);
  write_gedcom_line(pass1, 0, "TRLR", "");
  // The records are text now; of the document only the kept header lines
  // are still needed, so the rest is given back before the second pass.
  std::vector<Node> header_extensions = std::move(doc.header_extensions);
  doc = GedcomDocument{};
  GedcomWriteOutput out = finish_text(std::move(pass1.text), s.people_log, header_extensions, s.header.gedcom7, sink);
  for (std::string& warning : left_out_warnings(s.left_out)) out.warnings.push_back(std::move(warning));
  return out;
}

GedcomWriteOutput write_gedcom(GedcomDocument doc, const GedcomHeaderInfo& info) {
  prepare_media(doc);
  XrefSet used = collect_used_xrefs(doc, 'X');
  const StreamedXrefs none = [](std::string_view) { return false; };
  for (auto& r : doc.individuals) assign_record_xref(used, none, r.xref, "XI");
  for (auto& r : doc.families) assign_record_xref(used, none, r.xref, "XF");
  auto individuals = std::move(doc.individuals);
  auto families = std::move(doc.families);
  auto people = std::make_shared<XrefSet>();
  people->reserve(individuals.size() + families.size());
  for (const auto& r : individuals) people->insert(r.xref);
  for (const auto& r : families) people->insert(r.xref);
  GedcomStreamWriter writer(
      std::move(doc), info, [people](std::string_view xref) { return people->contains(std::string(xref)); },
      individuals.size() + families.size());
  for (GIndividual& person : individuals) writer.write_individual(std::move(person));
  std::vector<GIndividual>().swap(individuals);
  for (GFamily& family : families) writer.write_family(std::move(family));
  std::vector<GFamily>().swap(families);
  return writer.finish();
}

}  // namespace qvl::gedcom
