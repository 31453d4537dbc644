// The usage-analytics client's batches: {"app_key", "app_version",
// "events": [{"name", "properties"}]}, the properties exactly as the event
// was built, and nothing about the machine or the user.
#include "qvl/app/updates/usage_service_client.hpp"

#include <nlohmann/json.hpp>

#include "qvl/store/schema/metadata.hpp"

namespace qvl::app::updates {

namespace {

constexpr std::size_t batch_limit = 50;

}  // namespace

UsageServiceClient::UsageServiceClient(UsageServiceSettings settings)
    : settings_(std::move(settings)), queue_(batch_limit, [this](std::vector<std::string> events) {
        // Consent is read again as the batch leaves.
        if (usage_sharing_enabled()) post(events);
      }) {}

void UsageServiceClient::send(UsageEvent event) {
  queue_.push(
      nlohmann::json{{"name", event.name}, {"properties", nlohmann::json::parse(event.properties, nullptr, false)}}
          .dump());
}

// Failures stay here: events are fire-and-forget.
void UsageServiceClient::post(const std::vector<std::string>& events) const {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& event : events) list.push_back(nlohmann::json::parse(event));
  HttpsRequest request;
  request.url = settings_.endpoint;
  request.method = "POST";
  request.headers = {"Content-Type: application/json"};
  request.body =
      nlohmann::json{{"app_key", settings_.app_key}, {"app_version", store::app_version}, {"events", list}}.dump();
  (void)https_request(request, settings_.options);
}

}  // namespace qvl::app::updates
