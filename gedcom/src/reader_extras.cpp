// Reading the parts every record kind shares: the kept details with the
// program's own extension tags, media objects and links, and citations.
// Only the first line of each extension tag counts; later ones are neither
// read nor kept, so a file cannot smuggle in a second template.
#include "qvl/gedcom/reader.hpp"

#include "qvl/json/reader.hpp"
#include "qvl/json/writer.hpp"
#include "reader_internal.hpp"
#include "text.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>

namespace qvl::gedcom {

namespace {

// Sorts the sub-lines of a GEDCOM line into the extras stored with it, and builds media objects
// and citations on top of that. One central pass tells web links, extension tags and tags the
// caller understands from the rest, which is kept whole. The media and citation readers run this
// pass with their own tag list before they adjust the extras it filled, so that order matters. A
// citation reads its OBJE lines through the same media link reader that records and facts use.
constexpr std::string_view own_extra_tags[] = {
    "WWW",
    "_WWW",
    "CONT",
    "CONC",
    "_QVL_FIELDS",
    "_QVL_TEMPLATE",
    "_QVL_INCLUDE_WEB",
    "_QVL_RECORD_NOTE",
    "_QVL_DESCRIPTION",
    "_QVL_CITATION_WWW",
    "_QVL_INCLUDE_TEXT",
    "_QVL_REFERENCE_NOTE",
    "_QVL_FULL_REFERENCE",
    "_QVL_SHORT_REFERENCE",
    "_QVL_NATIVE_TEMPLATE",
    "_QVL_CITATION_GUIDANCE",
};

// Plain tags are mostly facts and their parts; only three of them are ours.
bool is_own_tag(std::string_view tag) {
  if (!text::starts_with(tag, "_")) return is_tag(tag, "WWW") || is_tag(tag, "CONT") || is_tag(tag, "CONC");
  return text::tag_in(tag, own_extra_tags);
}

// The JSON text, unchanged, when it parses as an object; our writer stores
// templates and guidance as compact objects, anything else is not ours and
// is dropped.
std::optional<std::string> json_object_text(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  auto parsed = json::parse(*text);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  return text;
}

// Absent, unparsable or non-object text gives an empty map. Null members are left out, strings are
// taken without quotes, and other values are stored as their JSON text, so a member holding an
// array keeps that array in written form.
std::map<std::string, std::string> field_values(const std::optional<std::string>& text) {
  std::map<std::string, std::string> out;
  if (!text) return out;
  auto parsed = json::parse(*text);
  if (!parsed || !parsed->is_object()) return out;
  for (auto it = parsed->begin(); it != parsed->end(); ++it) {
    if (it->is_null()) continue;
    out[it.key()] = it->is_string() ? it->get<std::string>() : json::to_text(*it);
  }
  return out;
}

// The whole trimmed text must be a number after one optional plus sign: "+2" gives 2, while "2x",
// "-1" and a number too large for 64 bits give nothing. Larger values are capped, so "7" gives 3.
std::optional<unsigned> parse_quality(std::string_view raw) {
  std::string_view v = text::trim(raw);
  if (!v.empty() && v.front() == '+') v.remove_prefix(1);
  std::int64_t n = 0;
  auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  if (v.empty() || ec != std::errc{} || p != v.data() + v.size() || n < 0) return std::nullopt;
  return static_cast<unsigned>(std::min<std::int64_t>(n, 3));
}

// The two extension tags would not become unknown lines even if unlisted, since is_own_tag skips
// them first. Listing them lets collect_nested_unknown look below them and keep their unread
// sub-lines.
constexpr std::string_view obje_understood[] = {"FILE", "TITL", "FORM", "NOTE", "_QVL_DESCRIPTION", "_QVL_RECORD_NOTE"};

constexpr std::string_view citation_understood[] = {"PAGE", "DATA", "QUAY", "OBJE", "NOTE"};

}  // namespace

ExchangeExtras read_exchange_extras(const Node& node, const std::vector<std::string_view>& understood) {
  ExchangeExtras x;
  read_exchange_extras_into(node, UnderstoodTags{understood}, x);
  return x;
}

void read_exchange_extras_into(const Node& node, const UnderstoodTags& understood, ExchangeExtras& x) {
  // One pass finds the first line of each extension tag; only those count.
  enum Own {
    RecordNote,
    Guidance,
    CitationWww,
    IncludeWeb,
    IncludeText,
    ReferenceNote,
    FullReference,
    ShortReference,
    NativeTemplate,
    TemplateJson,
    Fields,
    OwnCount
  };
  // Must stay in the order of Own, because the index of a name here is also its slot in first.
  static constexpr std::string_view own_names[OwnCount] = {
      "_QVL_RECORD_NOTE",     "_QVL_CITATION_GUIDANCE", "_QVL_CITATION_WWW",   "_QVL_INCLUDE_WEB",
      "_QVL_INCLUDE_TEXT",    "_QVL_REFERENCE_NOTE",    "_QVL_FULL_REFERENCE", "_QVL_SHORT_REFERENCE",
      "_QVL_NATIVE_TEMPLATE", "_QVL_TEMPLATE",          "_QVL_FIELDS"};
  const Node* first[OwnCount] = {};
  bool any_own = false;
  for (const Node& child : node.children) {
    const std::string& tag = child.tag;
    // Web links are taken whether or not the caller understands the tag, so they never end up
    // among the unknown lines. A link without a _QVL_TITLE gets an empty title, and a line without
    // text gives no link.
    if (is_tag(tag, "WWW") || is_tag(tag, "_WWW")) {
      if (auto url = node_value_text(child))
        x.web_links.push_back({child_text(child, "_QVL_TITLE").value_or(""), std::move(*url)});
      continue;
    }
    // Tested ahead of the skips below, because NOTE is usually on the caller's understood list and
    // would not get this far down. One private note is enough to set the flag.
    if ((is_tag(tag, "NOTE") || is_tag(tag, "_QVL_RECORD_NOTE")) && !x.note_private && is_marked_private(child))
      x.note_private = true;
    if (text::starts_with(tag, "_QVL_")) {
      for (int i = 0; i < OwnCount; ++i) {
        if (tag == own_names[i]) {
          if (!first[i]) first[i] = &child;
          any_own = true;
          break;
        }
      }
    }
    // CONT and CONC count as own tags because they continue the line's text and are not details of
    // their own.
    if (is_own_tag(tag)) continue;
    if (understood.contains(tag)) continue;
    x.unknown.push_back(child);
  }
  // Needed before the early return, since unread lines can sit below understood ones even when no
  // extension tag is present.
  x.nested_unknown = collect_nested_unknown(node, understood);
  // Most lines carry none of the extension tags; the fresh extras already
  // hold what reading them would give.
  if (!any_own) return;
  auto text_of = [&](Own which) { return first[which] ? node_value_text(*first[which]) : std::nullopt; };
  x.record_note = text_of(RecordNote);
  // The citing details stay unboxed unless one of their lines is there.
  if (std::none_of(first + Guidance, first + OwnCount, [](const Node* line) { return line != nullptr; })) return;
  CitingDetails& citing = x.citing.edit();
  citing.citation_guidance = json_object_text(text_of(Guidance));
  citing.web_address = text_of(CitationWww);
  // A missing line means false here, whereas a missing _QVL_INCLUDE_TEXT leaves include_comment at
  // its default.
  citing.include_web = text_of(IncludeWeb) == "Y"sv;
  if (auto t = text_of(IncludeText)) citing.include_comment = *t == "Y"sv;
  citing.reference_note = text_of(ReferenceNote);
  citing.full_reference = text_of(FullReference);
  citing.short_reference = text_of(ShortReference);
  citing.native_template_data = text_of(NativeTemplate);
  citing.source_template = json_object_text(text_of(TemplateJson));
  citing.template_values = field_values(text_of(Fields));
}

// An empty list gives no text at all rather than an empty one, so callers can tell that there was
// no note. "a" and "b" become "a", a blank line, then "b".
std::optional<std::string> join_with_blank_lines(const std::vector<std::string>& texts) {
  if (texts.empty()) return std::nullopt;
  std::string out = texts.front();
  for (std::size_t i = 1; i < texts.size(); ++i) {
    out += "\n\n";
    out += texts[i];
  }
  return out;
}

GMediaObject read_media_object(const Node& obje) {
  GMediaObject m;
  read_exchange_extras_into(obje, UnderstoodTags{obje_understood}, m.extras);
  // Private notes go to the record note, not the description: they are joined behind a record note
  // the extras already hold, so the extras must be read first.
  std::vector<std::string> private_notes;
  for (const Node& child : obje.children) {
    if (!is_tag(child.tag, "NOTE") || !is_marked_private(child)) continue;
    if (auto t = node_value_text(child)) private_notes.push_back(std::move(*t));
  }
  if (!private_notes.empty()) {
    if (m.extras.record_note) private_notes.insert(private_notes.begin(), *m.extras.record_note);
    m.extras.record_note = join_with_blank_lines(private_notes);
    m.extras.note_private = true;
  }
  m.extras.description_private = false;
  for (const Node& child : obje.children) {
    if (!is_tag(child.tag, "FILE")) continue;
    GMediaFile f;
    f.file = node_value_text(child).value_or("");
    const Node* form = first_child(child, "FORM");
    // A FORM below the FILE decides the format even if it has no text; the object's own FORM is
    // used when the file has none. The title follows the same rule with TITL.
    f.format = form ? node_value_text(*form) : child_text(obje, "FORM");
    if (form) {
      f.medium = child_text(*form, "MEDI");
      if (!f.medium) f.medium = child_text(*form, "TYPE");
    }
    f.title = first_child(child, "TITL") ? child_text(child, "TITL") : child_text(obje, "TITL");
    m.files.push_back(std::move(f));
  }
  if (obje.xref)
    m.id = strip_at_signs(*obje.xref);
  else
    m.id = pointer_target(raw_value(obje));
  if (const Node* d = first_child(obje, "_QVL_DESCRIPTION")) {
    m.description = node_value_text(*d);
  } else {
    for (const Node& child : obje.children) {
      // The first note not marked private ends the search, even if it has no text; later notes are
      // not tried.
      if (is_tag(child.tag, "NOTE") && !is_marked_private(child)) {
        m.description = node_value_text(child);
        break;
      }
    }
  }
  return m;
}

std::optional<GMediaObject> read_media_link(const Node& obje) {
  if (raw_value(obje) == "@VOID@"sv) return std::nullopt;
  GMediaObject m = read_media_object(obje);
  // With a file, the lines to keep on the link are just the unknown ones. Without a file, FORM and
  // TITL were not mapped to anything, so nearly every sub-line is kept on the link.
  if (!m.files.empty()) {
    m.link_lines = std::move(m.extras.unknown);
  } else {
    for (const Node& child : obje.children)
      if (!is_tag(child.tag, "CONT") && !is_tag(child.tag, "CONC")) m.link_lines.push_back(child);
  }
  // The lines now belong to link_lines; clearing also gives the moved-from vector a definite empty
  // state.
  m.extras.unknown.clear();
  return m;
}

GCitationRecord import_gedcom_citation(const Node& sour) {
  GCitationRecord c;
  import_gedcom_citation_into(sour, c);
  return c;
}

void import_gedcom_citation_into(const Node& sour, GCitationRecord& c) {
  const std::string_view raw = raw_value(sour);
  c.source_xref = pointer_target(raw);
  read_exchange_extras_into(sour, UnderstoodTags{citation_understood}, c.extras);
  const Node* data = nullptr;
  const Node* page = nullptr;
  const Node* quality = nullptr;
  std::vector<std::string> notes;
  for (const Node& child : sour.children) {
    const std::string& tag = child.tag;
    if (is_tag(tag, "DATA")) {
      if (!data) data = &child;
    } else if (is_tag(tag, "PAGE")) {
      if (!page) page = &child;
    } else if (is_tag(tag, "QUAY")) {
      if (!quality) quality = &child;
    } else if (is_tag(tag, "NOTE")) {
      if (auto t = node_value_text(child)) notes.push_back(std::move(*t));
    } else if (is_tag(tag, "OBJE")) {
      if (auto link = read_media_link(child)) c.media.push_back(std::move(*link));
    }
  }
  // The extras must be read by now, because an address from _QVL_CITATION_WWW wins over the WWW
  // below DATA. Reading goes through get() and edit() is called just when there is an address to
  // store, so the citing details are not created needlessly.
  if (!c.extras.citing.get().web_address && data)
    if (auto www = child_text(*data, "WWW")) c.extras.citing.edit().web_address = std::move(www);
  // A pointer value names the source record and is already in source_xref; other values are the
  // citation's own text.
  if (!is_pointer_value(raw)) c.text = node_value_text(sour);
  if (page) c.page = node_value_text(*page);
  c.note = join_with_blank_lines(notes);
  if (data) c.data_text = child_text(*data, "TEXT");
  if (quality) c.quality = parse_quality(raw_value(*quality));
  // The tree's certainty has no value for "unreliable evidence" (0 is
  // none): that assessment travels as the line itself.
  if (c.quality == 0u) {
    c.quality.reset();
    c.extras.unknown.push_back(*quality);
  }
}

std::vector<GCitationRecord> read_citations(const std::vector<Node>& lines) {
  std::vector<GCitationRecord> out;
  // Counting first sizes the vector once, and each citation is then filled in place instead of
  // being moved in.
  out.reserve(static_cast<std::size_t>(
      std::ranges::count_if(lines, [](const Node& line) { return is_tag(line.tag, "SOUR"); })));
  for (const Node& line : lines)
    if (is_tag(line.tag, "SOUR")) import_gedcom_citation_into(line, out.emplace_back());
  return out;
}

}  // namespace qvl::gedcom
