// The web-link commands: listing, saving and deleting the web links of a
// record, and the two commands that hand an address to the user's browser.
// Neither opener trusts what it is given: a stored link may have come from
// an imported file, and a person search comes straight from the page, so
// each address must pass its rule before the host sees it.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qvl/app/commands/frame.hpp"
#include "qvl/store/attachments/link_target.hpp"
#include "qvl/store/db/row_mapper.hpp"

namespace qvl::app::commands {

//! The host names of the four person-search services, as URL parsing
//! writes them.
inline constexpr std::string_view person_search_hosts[] = {"www.familysearch.org", "www.geneanet.org", "www.filae.com",
                                                           "www.ancestry.com"};

//! Whether a stored address may be opened: "http://" or "https://" (ASCII
//! case ignored) followed by a character that is not "/", and no white
//! space or control character anywhere.
bool is_openable_web_link(std::string_view address);

//! The address to open for a person search: `text` parsed as a URL (only
//! what an https address of a host name needs), answered in its standard
//! serialisation; none unless it is at most 2048 bytes, free of white space
//! and control characters, https, on one of the person-search hosts, and
//! without port (443 is dropped), user name or password.
std::optional<std::string> person_search_address(std::string_view text);

//! The links of `target`, by link order, then id.
[[nodiscard]] std::expected<std::vector<store::WebLink>, std::string> list_web_links(store::LinkTarget target,
                                                                                     AppState& state);

//! Adds a link to `target` (no `id`) or edits link `id` (`target` ignored);
//! answers the link's id.
[[nodiscard]] std::expected<std::int64_t, std::string> save_web_link(std::optional<std::int64_t> id,
                                                                     std::optional<store::LinkTarget> target,
                                                                     std::string title, std::string url,
                                                                     AppState& state, const AppHandle& app);

//! Deletes link `id`.
[[nodiscard]] std::expected<void, std::string> delete_web_link(std::int64_t id, AppState& state, const AppHandle& app);

//! Opens the stored address of link `id` in the browser, after the tree is
//! released, when is_openable_web_link admits it.
[[nodiscard]] std::expected<void, std::string> open_web_link(std::int64_t id, AppState& state, const AppHandle& app);

//! Opens person_search_address(`url`) in the browser; needs no tree.
[[nodiscard]] std::expected<void, std::string> open_web_search(std::string url, const AppHandle& app);

}  // namespace qvl::app::commands
