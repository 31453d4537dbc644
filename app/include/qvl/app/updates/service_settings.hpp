// The addresses and keys of the outside services this build talks to: the
// update manifest and the key its releases are signed with, the
// usage-analytics service and the crash-report service. They are settings
// of the build (CMake cache variables QVL_UPDATER_ENDPOINT,
// QVL_UPDATER_PUBKEY, QVL_ANALYTICS_APP_KEY, QVL_ANALYTICS_ENDPOINT,
// QVL_CRASH_REPORT_ADDRESS); an empty setting removes that side from the
// build. The clients take these values as arguments, so tests hand them
// loopback addresses and keys of their own instead.
#pragma once

#include <string_view>

namespace qvl::app::updates {

//! The build's service settings, each trimmed of surrounding white space.
struct ServiceSettings {
  std::string_view updater_endpoint;      //!< HTTPS address of "latest.json"
  std::string_view updater_public_key;    //!< base64 of the two-line public-key file
  std::string_view analytics_app_key;     //!< "A-EU-" and ten digits
  std::string_view analytics_endpoint;    //!< HTTPS address events are posted to
  std::string_view crash_report_address;  //!< https://<public key>@<ingest host>/<project id>

  //! Whether the build has the update service: a manifest to ask and a key
  //! to check releases with. Without the key no release could ever be
  //! installed, so a build without one has no update check at all.
  bool has_update_service() const { return !updater_endpoint.empty() && !updater_public_key.empty(); }
};

//! The settings this program was built with.
const ServiceSettings& build_service_settings();

}  // namespace qvl::app::updates
