// The native host module's one entry point, looked up by name when the
// program loads the module (native_host.hpp).
#include "qvl/app/host/gtk_host.hpp"

extern "C" [[gnu::visibility("default")]] std::expected<std::unique_ptr<qvl::app::host::NativeHost>, std::string>
quorvel_open_native_host(const qvl::app::host::GtkHostOptions& options, qvl::app::host::WebHostHandlers handlers,
                         qvl::app::commands::WorkerPool& pool) {
  auto host = qvl::app::host::GtkHost::open(options, std::move(handlers), pool);
  if (!host) return std::unexpected(std::move(host.error()));
  return std::unique_ptr<qvl::app::host::NativeHost>(std::move(*host));
}
