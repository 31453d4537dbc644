// The build variant's summary. The members are written in the byte order of
// their keys by hand: the set is fixed, so no map is needed to sort them.
#include "qvl/app/updates/build_variant.hpp"

#include "qvl/app/updates/service_settings.hpp"
#include "qvl/json/writer.hpp"

namespace qvl::app {

namespace {

#ifdef NDEBUG
constexpr bool debug_assertions = false;
#else
constexpr bool debug_assertions = true;
#endif

}  // namespace

std::string describe_build_variant() {
  json::Writer w;
  w.begin_object();
  w.member("app_name", "Quorvel");
  w.member("debug_assertions", debug_assertions);
  w.member("identifier", "org.quorvel.app");
  w.member("library_folder", "Quorvel");
  const updates::ServiceSettings& settings = updates::build_service_settings();
  w.member("updater_endpoint", settings.updater_endpoint);
  w.member("updates", settings.has_update_service());
  w.member("variant", build_variant_name);
  w.member("vessel_identifier", "org.quorvel.app");
  w.member("vessel_product", "Quorvel");
  w.end_object();
  return w.take();
}

}  // namespace qvl::app
