// The configuration built into the program: its identity and its first
// window. Nothing is read from a configuration file at start.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "qvl/app/host/host.hpp"

namespace qvl::app {

//! The only application identifier the program accepts.
inline constexpr std::string_view expected_identifier = "org.quorvel.app";
//! The product name used in messages and titles.
inline constexpr std::string_view product_name = "Quorvel";

//! A version as major, minor and patch numbers.
struct SemanticVersion {
  unsigned major = 0;  //!< first number
  unsigned minor = 0;  //!< second number
  unsigned patch = 0;  //!< third number

  bool operator==(const SemanticVersion&) const = default;
};

//! The configuration the program was built with.
struct AppConfig {
  std::string_view identifier = expected_identifier;  //!< names the app-data folder
  std::string_view version;                           //!< the program version text
  host::WindowRequest main_window;                    //!< the first window: "main", 1600 by 1000
};

//! What the program is started with: its configuration and its version,
//! parsed.
struct AppContext {
  AppConfig config;         //!< as built
  SemanticVersion version;  //!< `config.version` parsed
};

//! The built-in configuration.
AppConfig app_config();

//! Parses "major.minor.patch" (decimal numbers, nothing else); fails with
//! "invalid version {text}".
[[nodiscard]] std::expected<SemanticVersion, std::string> parse_semantic_version(std::string_view text);

//! Builds the context from the configuration; fails when its version text
//! does not parse.
[[nodiscard]] std::expected<AppContext, std::string> build_app_context(const AppConfig& config);

}  // namespace qvl::app
