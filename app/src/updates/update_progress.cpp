// The process-wide record of the running update's progress.
#include "qvl/app/updates/update_progress.hpp"

#include "qvl/app/host/host.hpp"
#include "qvl/app/shell/poisoning_mutex.hpp"
#include "qvl/json/writer.hpp"

namespace qvl::app::updates {

namespace {

// Held only while the record is read or replaced, never while an event is
// sent.
PoisoningMutex<std::optional<UpdateProgress>>& progress_slot() {
  static PoisoningMutex<std::optional<UpdateProgress>> slot;
  return slot;
}

}  // namespace

void write_json(json::Writer& writer, const UpdateProgress& progress) {
  writer.begin_object();
  writer.member("version", progress.version);
  writer.member("phase", progress.phase);
  writer.member("received", progress.received);
  writer.member("total", progress.total);
  writer.end_object();
}

std::optional<UpdateProgress> last_update_progress() {
  auto held = progress_slot().lock();
  if (held.poisoned()) return std::nullopt;
  return *held;
}

void store_update_progress(host::Host& host, const std::optional<UpdateProgress>& progress) {
  {
    auto held = progress_slot().lock();
    if (!held.poisoned()) *held = progress;
  }
  host.emit_all("update-progress", json::encode_compact(progress));
}

}  // namespace qvl::app::updates
