// The outside services of a running program, set up once at start from the
// build's service settings: the usage-analytics client (when the build has
// an app key and an address for it), the crash-report client (when it has
// a crash-report address) and the update flow's environment. Leaving the
// program flushes both clients for at most 2 seconds each.
#pragma once

#include <functional>
#include <memory>

namespace qvl::app::updates {

class CrashReportingGuard;
class UsageServiceClient;

class OutsideServices {
 public:
  //! `end_program` leaves the event loop once an update was handed to the
  //! installer.
  explicit OutsideServices(std::function<void()> end_program);
  ~OutsideServices();
  OutsideServices(const OutsideServices&) = delete;
  OutsideServices& operator=(const OutsideServices&) = delete;

 private:
  std::shared_ptr<UsageServiceClient> usage_;   //!< none without an app key
  std::unique_ptr<CrashReportingGuard> crash_;  //!< none without an address
};

}  // namespace qvl::app::updates
