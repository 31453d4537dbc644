// Setting up and closing the outside services.
#include "qvl/app/updates/outside_services.hpp"

#include "qvl/app/app_data/app_data_files.hpp"
#include "qvl/app/updates/crash_reports.hpp"
#include "qvl/app/updates/service_settings.hpp"
#include "qvl/app/updates/update_flow.hpp"
#include "qvl/app/updates/usage_service_client.hpp"

namespace qvl::app::updates {

namespace {

constexpr std::chrono::seconds shutdown_wait{2};

// Reports and events are small; a request that takes longer has failed.
HttpsOptions report_options() {
  HttpsOptions options;
  options.total_timeout = std::chrono::seconds(10);
  return options;
}

}  // namespace

OutsideServices::OutsideServices(std::function<void()> end_program) {
  const ServiceSettings& settings = build_service_settings();
  if (!settings.analytics_app_key.empty() && !settings.analytics_endpoint.empty()) {
    usage_ = std::make_shared<UsageServiceClient>(UsageServiceSettings{
        std::string(settings.analytics_endpoint), std::string(settings.analytics_app_key), report_options()});
    register_usage_client(settings.analytics_app_key, usage_);
  }
  // A fatal signal's report waits beside the app-data files for the next
  // start; only the program's own folder is trusted with it.
  std::optional<std::filesystem::path> pending;
  if (auto folder = app_data::default_app_data_folder()) pending = *folder / "pending-crash-reports";
  crash_ =
      init_crash_reporting(settings.crash_report_address, report_home_from_environment(), report_options(), pending);
  UpdateEnvironment environment = default_update_environment();
  environment.end_program = std::move(end_program);
  set_update_environment(std::move(environment));
}

OutsideServices::~OutsideServices() {
  if (usage_) {
    usage_->flush(shutdown_wait);
    register_usage_client("", nullptr);
  }
  crash_.reset();  // flushes for at most the shutdown wait
}

}  // namespace qvl::app::updates
