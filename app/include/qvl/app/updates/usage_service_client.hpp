// The usage-analytics client: takes events without blocking and posts them
// in batches, as JSON over HTTPS, from its own thread. Consent is read again
// when a batch is about to leave, so events queued before the user turned
// sharing off are dropped, not sent.
#pragma once

#include <chrono>
#include <string>

#include "qvl/app/updates/https_client.hpp"
#include "qvl/app/updates/send_queue.hpp"
#include "qvl/app/updates/usage_events.hpp"

namespace qvl::app::updates {

//! Where events go and how.
struct UsageServiceSettings {
  std::string endpoint;  //!< HTTPS address events are posted to
  std::string app_key;   //!< identifies the program to the service
  HttpsOptions options;  //!< time limits, trust
};

class UsageServiceClient final : public UsageClient {
 public:
  explicit UsageServiceClient(UsageServiceSettings settings);

  //! Queues the event; never blocks on the network.
  void send(UsageEvent event) override;
  //! Waits until every queued event was dealt with, at most `limit`.
  void flush(std::chrono::milliseconds limit) { queue_.flush(limit); }

 private:
  void post(const std::vector<std::string>& events) const;

  UsageServiceSettings settings_;  //!< as given
  SendQueue queue_;                //!< last: its thread uses the settings
};

}  // namespace qvl::app::updates
