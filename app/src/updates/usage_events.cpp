// The consent switches, the analytics client registration and the one door
// of every usage event.
#include "qvl/app/updates/usage_events.hpp"

#include <atomic>
#include <mutex>

#include <nlohmann/json.hpp>

#include "qvl/core/unicode.hpp"
#include "qvl/json/writer.hpp"

namespace qvl::app::updates {

namespace {

// Keeps the two consent switches and the registered analytics client, and lets an event out only
// when sharing is on and a client exists. Both switches start off, so nothing is sent before
// set_consent allows it. track_event tests consent before it looks for the client, and calls send
// after the registration lock is released.
std::atomic<bool> usage_sharing{false};
std::atomic<bool> crash_reports{false};

struct Registration {
  std::mutex mutex;                     //!< guards client
  std::shared_ptr<UsageClient> client;  //!< absent: analytics is not in the build
};

Registration& registration() {
  static Registration r;
  return r;
}

std::shared_ptr<UsageClient> registered_client() {
  auto& r = registration();
  std::lock_guard lock(r.mutex);
  // The copied pointer keeps the client alive through a send even if another one is registered
  // meanwhile.
  return r.client;
}

}  // namespace

bool usage_sharing_enabled() { return usage_sharing.load(); }
bool crash_reports_enabled() { return crash_reports.load(); }

void set_consent(bool share_usage_statistics, bool send_crash_reports) {
  usage_sharing.store(share_usage_statistics);
  crash_reports.store(send_crash_reports);
}

void register_usage_client(std::string_view app_key, std::shared_ptr<UsageClient> client) {
  // A blank key drops the client, and with it one registered earlier.
  if (core::trim_white_space(app_key).empty()) client = nullptr;
  auto& r = registration();
  std::lock_guard lock(r.mutex);
  r.client = std::move(client);
}

bool usage_analytics_configured() { return registered_client() != nullptr; }

void track_event(std::string_view name, const json::Value& properties) {
  if (!usage_sharing_enabled()) return;
  auto client = registered_client();
  if (!client) return;
  client->send(UsageEvent{std::string(name), json::to_text(properties)});
}

void track_app_started(const app_data::UserPreferences& preferences) {
  std::string interface = "modern";
  if (auto found = preferences.find("general.interface"); found != preferences.end()) {
    // Other values and a missing preference count as "modern", so the raw setting never enters the
    // event.
    if (found->second == "classic") interface = "classic";
  }
  track_event("app_started", json::Value{{"interface", interface}});
}

}  // namespace qvl::app::updates
