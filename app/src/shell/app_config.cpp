// The built-in configuration and the start-up context made from it.
#include "qvl/app/shell/app_config.hpp"

#include <charconv>

#include "qvl/app/shell/window_labels.hpp"
#include "qvl/store/schema/metadata.hpp"

namespace qvl::app {

// Supplies the fixed start-up settings and turns them into a context that holds the version as
// numbers beside its text. A version that does not parse fails the whole build with the parser's
// message.
AppConfig app_config() {
  AppConfig config;
  config.version = store::app_version;
  config.main_window.label = std::string(main_window_label);
  config.main_window.title = std::string(product_name);
  config.main_window.width = 1600;
  config.main_window.height = 1000;
  return config;
}

std::expected<SemanticVersion, std::string> parse_semantic_version(std::string_view text) {
  SemanticVersion version;
  unsigned* parts[] = {&version.major, &version.minor, &version.patch};
  const char* at = text.data();
  const char* end = text.data() + text.size();
  for (std::size_t i = 0; i < 3; ++i) {
    if (i > 0) {
      if (at == end || *at != '.') return std::unexpected("invalid version " + std::string(text));
      ++at;
    }
    // Takes no sign or space and fails on a number too large for unsigned, so "1.-2.3" is refused
    // at its second part.
    auto [next, error] = std::from_chars(at, end, *parts[i]);
    if (error != std::errc() || next == at) return std::unexpected("invalid version " + std::string(text));
    at = next;
  }
  // Text left after the third number is refused: "1.2.3-rc1" stops at the "-".
  if (at != end) return std::unexpected("invalid version " + std::string(text));
  return version;
}

std::expected<AppContext, std::string> build_app_context(const AppConfig& config) {
  auto version = parse_semantic_version(config.version);
  if (!version) return std::unexpected(version.error());
  return AppContext{config, *version};
}

}  // namespace qvl::app
