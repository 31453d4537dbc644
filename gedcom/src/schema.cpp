// Declaring extension tags in a GEDCOM 7.0 header. Every "_" tag the text
// uses gets a URI from the program's own definitions, from the schema kept
// with an imported file, or from a short table of other programs' tags that
// are declared only in the contexts their definer allows; the rest are
// reported as undeclared.
#include "writer_internal.hpp"

#include "qvl/core/unicode.hpp"
#include "text.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <set>

namespace qvl::gedcom {

namespace {

// Decides which extension tags a 7.0 header declares, and with which URI. build_extension_schema
// walks the header and records to collect each "_" tag with the paths it stands under, reads the
// definitions kept from an import, and adds kept tags that are merely mentioned in values.
// declare_extension_tags then picks one URI per tag and returns the SCHMA node, the warnings and
// the tags left undeclared. The caller puts the node into the header.
constexpr std::string_view own_uri_base = "https://quorvel.org/gedcom/ext/";
// Where the earlier product documented its exchange of sources; files it
// wrote declare our tags against this page.
constexpr std::string_view earlier_documentation_page = "https://quorvel.org/gedcom/vantrelo-sources.html#";

constexpr std::string_view own_tags[] = {
    "_QVL_CITATION",
    "_QVL_CITATION_GUIDANCE",
    "_QVL_CITATION_WWW",
    "_QVL_DESCRIPTION",
    "_QVL_FIELDS",
    "_QVL_FULL_REFERENCE",
    "_QVL_INCLUDE_TEXT",
    "_QVL_INCLUDE_WEB",
    "_QVL_NATIVE_TEMPLATE",
    "_QVL_PRIVATE",
    "_QVL_RECORD_NOTE",
    "_QVL_REFERENCE_NOTE",
    "_QVL_SHORT_REFERENCE",
    "_QVL_SPOUSE_ORDER",
    "_QVL_TEMPLATE",
    "_QVL_TITLE",
    "_WWW",
};

struct OtherTag {
  std::string_view tag;
  // Paths of enclosing tags joined by "/", in the form pattern_matches reads; the tag itself is
  // not part of them.
  std::vector<std::string_view> contexts;
  std::string_view uri;
};

const std::vector<OtherTag>& other_tags() {
  static const std::vector<OtherTag> table = {
      {"_AGER", {"AGE"}, "https://quorvel.org/gedcom/ext/other/_AGER"},
      {"_MSTAT", {"/_CENR/INDI"}, "https://quorvel.org/gedcom/ext/other/_MSTAT"},
      {"_SCHD", {"/_CENR"}, "https://quorvel.org/gedcom/ext/other/_SCHD"},
  };
  return table;
}

bool is_own(std::string_view tag) {
  return std::find(std::begin(own_tags), std::end(own_tags), tag) != std::end(own_tags);
}

std::string own_uri(std::string_view tag) { return std::string(own_uri_base) + std::string(tag); }

// Accepts the current URI, the earlier page with the tag as anchor, or that page with the older
// prefix. For "_QVL_TITLE" the anchor "_VTLO_TITLE" fits: cutting 6 and 5 characters leaves
// "TITLE" on both sides. A bare "_VTLO_" is refused.
bool is_own_tag_uri(std::string_view tag, std::string_view uri) {
  if (uri == own_uri(tag)) return true;
  if (!text::starts_with(uri, earlier_documentation_page)) return false;
  std::string_view anchor = uri.substr(earlier_documentation_page.size());
  if (anchor == tag) return true;
  return text::starts_with(anchor, "_VTLO_") && anchor.size() > 6 && text::starts_with(tag, "_QVL_") &&
         anchor.substr(6) == tag.substr(5);
}

// Records the path above each "_" tag: one under BIRT in an INDI record gets "INDI/BIRT", and one
// that is itself a record gets an empty path.
void collect_extension_tag_contexts(const Node& node, std::vector<std::string_view>& path, UsedTags& used) {
  if (text::starts_with(node.tag, "_")) {
    std::string context;
    for (std::size_t i = 0; i < path.size(); ++i) {
      if (i) context += '/';
      context += path[i];
    }
    used[node.tag].insert(std::move(context));
  }
  // Pushed only after the node's own context is built, so a tag is never part of its own path. The
  // pop leaves the path as it was for the next sibling. The entries are views of the nodes' tags,
  // so the nodes must stay unchanged during the walk.
  path.push_back(node.tag);
  for (const Node& c : node.children) collect_extension_tag_contexts(c, path, used);
  path.pop_back();
}

// A leading "/" asks for the whole path: "/_CENR" fits only "_CENR". Without it the pattern may
// also be the path's end, so "AGE" fits "INDI/BIRT/AGE"; the check for "/" before it keeps
// "INDI/XAGE" out.
bool pattern_matches(std::string_view pattern, std::string_view context) {
  if (text::starts_with(pattern, "/")) return context == pattern.substr(1);
  if (context == pattern) return true;
  return context.size() > pattern.size() && context.ends_with(pattern) &&
         context[context.size() - pattern.size() - 1] == '/';
}

// True for an empty set of contexts.
bool contexts_all_match(const std::set<std::string, std::less<>>& contexts,
                        const std::vector<std::string_view>& patterns) {
  return std::all_of(contexts.begin(), contexts.end(), [&](const std::string& c) {
    return std::any_of(patterns.begin(), patterns.end(), [&](std::string_view p) { return pattern_matches(p, c); });
  });
}

void find_declared_tags_in_values(const Node& node, const std::set<std::string>& wanted, std::set<std::string>& found) {
  if (node.value) find_declared_tags_in_value(*node.value, wanted, found);
  for (const Node& c : node.children) find_declared_tags_in_values(c, wanted, found);
}

void add_warning(std::vector<std::string>& warnings, std::string text) {
  if (std::find(warnings.begin(), warnings.end(), text) == warnings.end()) warnings.push_back(std::move(text));
}

}  // namespace

void find_declared_tags_in_value(std::string_view value, const std::set<std::string>& wanted,
                                 std::set<std::string>& found) {
  // Commas count as separators, so "_A,_B" yields two words. Just whole words match; "_A." does
  // not find "_A".
  std::string replaced = text::replace_all(value, ",", " ");
  for (std::string_view word : core::split_white_space(replaced))
    if (wanted.contains(std::string(word))) found.insert(std::string(word));
}

KeptSchema read_kept_schema(const std::vector<Node>& header_extensions) {
  KeptSchema out;
  auto& kept = out.uris;
  for (const Node& schma : header_extensions) {
    if (schma.tag != "SCHMA"sv) continue;
    for (const Node& line : schma.children) {
      if (line.tag != "TAG"sv) continue;
      const std::string value = line.value.value_or("");
      auto words = core::split_white_space(value);
      // Needs exactly two words: a "_" tag with at least one more character, and a URI, recognised
      // by its colon.
      if (words.size() != 2 || words[0].size() < 2 || words[0].front() != '_' ||
          words[1].find(':') == std::string_view::npos) {
        out.warnings.push_back(fmt::format(
            "GEDCOM 7.0: the schema line \"TAG {}\" kept from an imported file is not a tag followed by a URI and "
            "was left out.",
            value));
        continue;
      }
      std::string tag(words[0]);
      std::string uri(words[1]);
      // Tags with the older prefix are dropped without a warning, so any use of one is judged as
      // if the import had not declared it.
      if (tag.size() > 6 && text::starts_with(tag, "_VTLO_")) continue;
      // Brought to the current URI before the duplicate check, so an old and a new declaration of
      // the same tag do not count as a clash.
      if (is_own(tag) && is_own_tag_uri(tag, uri)) uri = own_uri(tag);
      auto it = kept.find(tag);
      if (it == kept.end()) {
        kept.emplace(std::move(tag), std::move(uri));
      } else if (it->second != uri) {
        add_warning(out.warnings,
                    fmt::format("GEDCOM 7.0: the imported data defines {} twice, as {} and as {}. A file can define a "
                                "tag once; the first definition was kept.",
                                tag, it->second, uri));
      }
    }
  }
  return out;
}

std::set<std::string> declared_tags_not_used(const KeptSchema& kept, const UsedTags& used) {
  std::set<std::string> unused;
  for (const auto& [tag, uri] : kept.uris)
    if (!used.contains(tag)) unused.insert(tag);
  return unused;
}

SchemaResult declare_extension_tags(KeptSchema kept_schema, const UsedTags& used) {
  SchemaResult out;
  // Only the warnings are moved out; the URIs stay in place for the lookups below.
  out.warnings = std::move(kept_schema.warnings);
  const auto& kept = kept_schema.uris;
  std::vector<std::pair<std::string, std::string>> declarations;
  for (const auto& [tag, contexts] : used) {
    // The order of the branches is the order of precedence. An imported definition comes first,
    // even for this program's own tags, because a tag can be declared only once.
    if (auto it = kept.find(tag); it != kept.end()) {
      if (is_own(tag) && !is_own_tag_uri(tag, it->second))
        out.warnings.push_back(fmt::format(
            "GEDCOM 7.0: the imported data defines {} as {}, which is not Quorvel's definition of that tag ({}). "
            "The imported definition was kept and Quorvel's was not declared, so anything Quorvel itself wrote "
            "under {} is described by the imported definition.",
            tag, it->second, own_uri(tag), tag));
      declarations.emplace_back(tag, it->second);
      continue;
    }
    if (is_own(tag) && tag != "_WWW"sv) {
      declarations.emplace_back(tag, own_uri(tag));
      continue;
    }
    if (tag == "_WWW"sv) {
      // These patterns fit the end of a path, so "INDI/BIRT/SOUR" passes but "INDI/BIRT" does not.
      // One unfit place leaves the tag undeclared everywhere, as a declaration covers all its
      // uses.
      if (contexts_all_match(contexts, {"FAM", "INDI", "OBJE", "SOUR"}))
        declarations.emplace_back(tag, own_uri(tag));
      else
        out.undeclared_tags.push_back(tag);
      continue;
    }
    // The size check keeps a lone "_" from being looked up as an empty tag.
    if (tag.size() > 1 && is_gedcom551_only_tag(std::string_view(tag).substr(1))) {
      declarations.emplace_back(tag, "https://gedcom.io/terms/v5.5.1/" + tag.substr(1));
      continue;
    }
    auto other =
        std::find_if(other_tags().begin(), other_tags().end(), [&](const OtherTag& o) { return o.tag == tag; });
    if (other != other_tags().end() && contexts_all_match(contexts, other->contexts)) {
      declarations.emplace_back(tag, std::string(other->uri));
      continue;
    }
    out.undeclared_tags.push_back(tag);
  }

  // With nothing to declare, schma stays unset and the header gets no SCHMA line.
  if (!declarations.empty()) {
    Node schma;
    schma.level = 1;
    schma.tag = "SCHMA";
    for (const auto& [tag, uri] : declarations) {
      Node line;
      line.level = 2;
      line.tag = "TAG";
      line.value = tag + " " + uri;
      schma.children.push_back(std::move(line));
    }
    out.schma = std::move(schma);
  }
  return out;
}

SchemaResult build_extension_schema(const Node& head, const std::vector<Node>& records,
                                    const std::vector<Node>& header_extensions) {
  UsedTags used;
  std::vector<std::string_view> path;
  collect_extension_tag_contexts(head, path, used);
  for (const Node& r : records) collect_extension_tag_contexts(r, path, used);

  KeptSchema kept = read_kept_schema(header_extensions);
  std::set<std::string> unused_declared = declared_tags_not_used(kept, used);
  // Values are searched only when some kept tag is not used as a line's tag, which spares most
  // files without such tags a second walk.
  if (!unused_declared.empty()) {
    std::set<std::string> found;
    find_declared_tags_in_values(head, unused_declared, found);
    for (const Node& r : records) find_declared_tags_in_values(r, unused_declared, found);
    // Creates an entry with no contexts. That is enough, since these tags come from the kept
    // schema and are settled by its lookup before contexts matter.
    for (const std::string& tag : found) used[tag];
  }
  return declare_extension_tags(std::move(kept), used);
}

}  // namespace qvl::gedcom
