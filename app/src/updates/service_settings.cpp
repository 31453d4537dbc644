// The service settings, filled in from the build's compile definitions.
#include "qvl/app/updates/service_settings.hpp"

#include "qvl/core/unicode.hpp"

#ifndef QVL_UPDATER_ENDPOINT
#error "QVL_UPDATER_ENDPOINT comes from the build settings"
#endif

namespace qvl::app::updates {

// The settings are built once, on the first call, and the returned reference stays valid until the
// program ends; trimming keeps stray white space in a build definition out of the values.
const ServiceSettings& build_service_settings() {
  static const ServiceSettings settings{
      core::trim_white_space(QVL_UPDATER_ENDPOINT),     core::trim_white_space(QVL_UPDATER_PUBKEY),
      core::trim_white_space(QVL_ANALYTICS_APP_KEY),    core::trim_white_space(QVL_ANALYTICS_ENDPOINT),
      core::trim_white_space(QVL_CRASH_REPORT_ADDRESS),
  };
  return settings;
}

}  // namespace qvl::app::updates
