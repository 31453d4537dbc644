// The web-link command bodies, and the two address rules of the openers.
//
// The person-search rule follows the URL Standard's parser for what an
// https address can hold: any run of "/" or "\" after the scheme, the last
// "@" ending the user information, a port of digits, a percent-decoded and
// lower-cased host, dot segments resolved and the standard percent-encode
// sets. A host that is not ASCII after decoding would need IDNA mapping;
// no such host can be one of the four, so it is refused outright.
#include "qvl/app/commands/attachments/web_link_commands.hpp"

#include <algorithm>
#include <array>

#include "qvl/app/commands/tree_work.hpp"
#include "qvl/app/host/host.hpp"
#include "qvl/core/unicode.hpp"
#include "qvl/store/attachments/web_link_edits.hpp"

namespace qvl::app::commands {

namespace {

// Lists, saves, deletes and opens the web links of the open tree, and opens person searches in the
// browser. The tree commands pass a lambda to read_open_tree or edit_open_tree and hand back its
// result or error text. The openers follow different rules: a stored link is checked by
// is_openable_web_link and opened as stored, while a search address must be https on a listed host
// and is rebuilt piece by piece by person_search_address. Both end in open_url_in_browser, which
// expects an address that has passed its rule.
constexpr std::size_t person_search_max_bytes = 2048;
constexpr std::string_view person_search_refusal =
    "Quorvel only opens person searches on FamilySearch, Geneanet, Filae and Ancestry.";

bool is_ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool is_slash(char c) { return c == '/' || c == '\\'; }

// Gives 0 to 15 for a hex digit of either case and -1 for anything else, so a caller must test the
// sign before using the value.
int hex_value(char c) {
  if (is_ascii_digit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The code points a component escapes beyond C0 controls and non-ASCII.
enum class EncodeSet : std::uint8_t { Path, Query, Fragment };

bool needs_escape(unsigned char c, EncodeSet set) {
  // These bytes are escaped in each set. The test above 0x7E takes in DEL and every byte of a
  // multi-byte UTF-8 character, so "é" (C3 A9) becomes "%C3%A9". "%" is in no set, so escapes
  // already in the text are not escaped twice.
  if (c < 0x20 || c > 0x7E || c == ' ' || c == '"' || c == '<' || c == '>') return true;
  switch (set) {
    case EncodeSet::Path: return c == '#' || c == '?' || c == '`' || c == '{' || c == '}';
    case EncodeSet::Query: return c == '#' || c == '\'';
    case EncodeSet::Fragment: return c == '`';
  }
  return false;
}

void append_encoded(std::string& out, std::string_view text, EncodeSet set) {
  constexpr std::string_view digits = "0123456789ABCDEF";
  for (char ch : text) {
    // Where char is signed, a byte from 0x80 up would be negative and the shift below would index
    // outside the digits, hence the unsigned copy.
    const auto c = static_cast<unsigned char>(ch);
    if (needs_escape(c, set)) {
      out += '%';
      out += digits[c >> 4];
      out += digits[c & 0x0F];
    } else {
      out += ch;
    }
  }
}

bool is_single_dot(std::string_view segment) { return segment == "." || core::ascii_iequals(segment, "%2e"); }

// A dot may be written as "%2e" in either case, so all four spellings of ".." count; missing one
// would leave a parent step unresolved in the path.
bool is_double_dot(std::string_view segment) {
  return segment == ".." || core::ascii_iequals(segment, ".%2e") || core::ascii_iequals(segment, "%2e.") ||
         core::ascii_iequals(segment, "%2e%2e");
}

// The serialised path of a special URL from the text after the host (which
// starts with "/", "\" or is empty), dot segments resolved.
std::string serialise_path(std::string_view text) {
  // The segments are views into the caller's text, which must outlive this call; nothing is copied
  // until they are joined. For "/a/../b", "a" is pushed, ".." pops it and "b" is pushed, which
  // gives "/b".
  std::vector<std::string_view> segments;
  // Drops the leading slash, which would otherwise produce an empty first segment. Empty text
  // still goes through the loop once, pushes one empty segment and comes out as "/".
  if (!text.empty()) text.remove_prefix(1);
  for (;;) {
    const auto end = std::find_if(text.begin(), text.end(), is_slash);
    const std::string_view segment(text.begin(), end);
    const bool last = end == text.end();
    if (is_double_dot(segment)) {
      // A ".." at the root has nothing to remove and is ignored, so "/../a" gives "/a".
      if (!segments.empty()) segments.pop_back();
      // A dot segment at the end names a folder, so an empty segment keeps the closing slash:
      // "/a/b/.." gives "/a/", not "/a".
      if (last) segments.emplace_back();
    } else if (is_single_dot(segment)) {
      if (last) segments.emplace_back();
    } else {
      segments.push_back(segment);
    }
    if (last) break;
    text.remove_prefix(segment.size() + 1);
  }
  std::string out;
  for (std::string_view segment : segments) {
    out += '/';
    append_encoded(out, segment, EncodeSet::Path);
  }
  return out;
}

// The host of an authority, percent-decoded and lower-cased; none when it
// decodes to anything but ASCII.
std::optional<std::string> decoded_host(std::string_view text) {
  std::string host;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // An escape needs two hex digits after the "%"; a "%" without them stays as it is. "%41" gives
    // 4 * 16 + 1 = 65, which is "A" and is lower-cased at the end.
    if (c == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
      c = static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
      i += 2;
    }
    // Tested after decoding, so a byte hidden in an escape such as "%C3" is refused just like a
    // raw one.
    if (static_cast<unsigned char>(c) > 0x7F) return std::nullopt;
    host += c;
  }
  return core::ascii_to_lower(host);
}

// Hands a checked address to the user's browser.
std::expected<void, std::string> open_url_in_browser(const AppHandle& app, std::string_view address) {
  auto opened = app.host.open_url(address);
  if (!opened) return std::unexpected("Could not open the browser: " + opened.error());
  return {};
}

}  // namespace

bool is_openable_web_link(std::string_view address) {
  const std::string lower = core::ascii_to_lower(address.substr(0, 8));
  std::string_view rest;
  if (lower.starts_with("http://"))
    rest = address.substr(7);
  else if (lower.starts_with("https://"))
    rest = address.substr(8);
  else
    return false;
  return !rest.empty() && rest.front() != '/' && !store::web_address_has_space(address);
}

// Returns the address rebuilt in one normal form, or none when it is refused. The pieces are cut
// from the left: scheme, authority, then path, query and fragment. The result has a lower-case
// scheme and host and no user information or port.
std::optional<std::string> person_search_address(std::string_view text) {
  if (text.size() > person_search_max_bytes || store::web_address_has_space(text)) return std::nullopt;
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0 || !is_ascii_alpha(text[0])) return std::nullopt;
  const std::string_view scheme = text.substr(0, colon);
  for (char c : scheme)
    if (!is_ascii_alpha(c) && !is_ascii_digit(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
  if (!core::ascii_iequals(scheme, "https")) return std::nullopt;

  // The number of slashes does not matter, so "https:host/x" and "https:\\\\host/x" name the same
  // host. Skipping them all keeps the host check on the name a browser would take as the host.
  std::string_view rest = text.substr(colon + 1);
  while (!rest.empty() && is_slash(rest.front())) rest.remove_prefix(1);
  // A backslash ends the authority as "/" does. Without it, the text after a "\" would be read as
  // part of the host.
  const std::size_t authority_end = rest.find_first_of("/\\?#");
  std::string_view authority = rest.substr(0, authority_end);
  // substr throws when its start is past the end, so an address with nothing after the authority
  // needs the empty view.
  rest = authority_end == std::string_view::npos ? std::string_view{} : rest.substr(authority_end);

  // User information goes before the port is looked for, because it may hold a colon itself: in
  // ":@host" the last colon would otherwise make "@host" the port. Only empty user information, ""
  // or ":", is let through, and it is dropped.
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
    const std::string_view user_info = authority.substr(0, at);
    if (!user_info.empty() && user_info != ":") return std::nullopt;
    authority.remove_prefix(at + 1);
  }
  if (const std::size_t port_colon = authority.rfind(':'); port_colon != std::string_view::npos) {
    const std::string_view port = authority.substr(port_colon + 1);
    if (!port.empty()) {
      if (!std::all_of(port.begin(), port.end(), is_ascii_digit)) return std::nullopt;
      // Leading zeros do not change a port, so "0443" counts as 443. For "000" no other digit is
      // found, min turns npos into the size and the empty rest is refused.
      const std::string_view digits = port.substr(std::min(port.find_first_not_of('0'), port.size()));
      if (digits != "443") return std::nullopt;
    }
    authority = authority.substr(0, port_colon);
  }
  const std::optional<std::string> host = decoded_host(authority);
  // The whole host must equal a list entry, so a listed name with anything before or after it does
  // not match. The comparison is exact, which works because decoded_host has lower-cased the text.
  if (!host ||
      std::find(std::begin(person_search_hosts), std::end(person_search_hosts), *host) == std::end(person_search_hosts))
    return std::nullopt;

  const std::size_t query_start = rest.find('?');
  const std::size_t fragment_start = rest.find('#');
  // npos is the largest size_t, so min picks whichever mark comes first and takes the whole rest
  // when there is neither.
  const std::size_t path_end = std::min(query_start, fragment_start);
  std::string out = "https://" + *host + serialise_path(rest.substr(0, path_end));
  // A "?" after the "#" belongs to the fragment, so there is a query only when its mark comes
  // first. With no fragment the length computed from npos is far too large, and substr cuts it to
  // the end.
  if (query_start < fragment_start) {
    out += '?';
    append_encoded(out, rest.substr(query_start + 1, fragment_start - query_start - 1), EncodeSet::Query);
  }
  if (fragment_start != std::string_view::npos) {
    out += '#';
    append_encoded(out, rest.substr(fragment_start + 1), EncodeSet::Fragment);
  }
  return out;
}

std::expected<std::vector<store::WebLink>, std::string> list_web_links(store::LinkTarget target, AppState& state) {
  return read_open_tree(state, [&](store::TreeDocument& doc) { return store::web_links_of(doc, target); });
}

std::expected<std::int64_t, std::string> save_web_link(std::optional<std::int64_t> id,
                                                       std::optional<store::LinkTarget> target, std::string title,
                                                       std::string url, AppState& state, const AppHandle& app) {
  return edit_open_tree(state, app,
                        [&](store::TreeDocument& doc) { return store::web_link_edit(doc, id, target, title, url); });
}

std::expected<void, std::string> delete_web_link(std::int64_t id, AppState& state, const AppHandle& app) {
  return edit_open_tree(state, app, [&](store::TreeDocument& doc) { return store::delete_web_link_edit(doc, id); });
}

std::expected<void, std::string> open_web_link(std::int64_t id, AppState& state, const AppHandle& app) {
  auto link = read_open_tree(state, [&](store::TreeDocument& doc) { return store::web_link_by_id(doc, id); });
  if (!link) return std::unexpected(std::move(link.error()));
  // The outer result reports a failed read, the inner one a link that is not there, perhaps
  // deleted since the page listed it.
  if (!*link) return std::unexpected(std::string("The web link no longer exists in this tree"));
  const std::string& address = (*link)->url;
  if (!is_openable_web_link(address))
    return std::unexpected("Quorvel only opens http and https links. Copy this address to open it yourself: " +
                           address);
  return open_url_in_browser(app, address);
}

std::expected<void, std::string> open_web_search(std::string url, const AppHandle& app) {
  const std::optional<std::string> address = person_search_address(url);
  if (!address) return std::unexpected(std::string(person_search_refusal));
  // The browser gets the rebuilt address, not the caller's text, so it opens exactly what was
  // checked.
  return open_url_in_browser(app, *address);
}

}  // namespace qvl::app::commands
