// Anonymous usage events and the consent that governs them and crash
// reports. Every sender reads the two process-wide consent switches afresh
// for each event; every usage event goes through `track_event`, which hands
// it to the usage-analytics client registered at start. Without a
// registered client (no app key in the build) nothing is ever sent.
//
// Thread safety: the switches are atomics and the client registration is
// guarded, so events may come from any thread.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "qvl/app/app_data/records.hpp"
#include "qvl/json/value.hpp"

namespace qvl::app::updates {

//! One usage event as the analytics client receives it.
struct UsageEvent {
  std::string name;        //!< "app_started", "tree_created", …
  std::string properties;  //!< compact JSON object, keys in byte order

  bool operator==(const UsageEvent&) const = default;
};

//! The platform component that batches usage events and posts them.
class UsageClient {
 public:
  virtual ~UsageClient() = default;
  //! Takes one event; must not block and never fails towards the caller.
  virtual void send(UsageEvent event) = 0;
};

//! Whether the user shares usage statistics; false at start.
bool usage_sharing_enabled();
//! Whether the user sends crash reports; false at start.
bool crash_reports_enabled();
//! Sets both consent switches at once, as the privacy question does.
void set_consent(bool share_usage_statistics, bool send_crash_reports);

//! Registers the analytics client under the build's app key, trimmed of
//! white space; an empty key or a null client leaves none registered.
void register_usage_client(std::string_view app_key, std::shared_ptr<UsageClient> client);
//! Whether an analytics client is registered (the build has an app key).
bool usage_analytics_configured();

//! Hands the event to the analytics client while usage sharing is on and a
//! client is registered; discards it otherwise. `properties` must be a JSON
//! object. Never fails.
void track_event(std::string_view name, const json::Value& properties);

//! Records "app_started" with "interface" the user preference
//! "general.interface" when it is exactly "modern" or "classic", else
//! "modern".
void track_app_started(const app_data::UserPreferences& preferences);

}  // namespace qvl::app::updates
