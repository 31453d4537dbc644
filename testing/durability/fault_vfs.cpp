// The failing VFS: a wrapper file whose methods forward to the default
// VFS's file placed right behind it in the same allocation.
#include "fault_vfs.hpp"

#include <sqlite3.h>

#include <cassert>
#include <cstring>

namespace qvl::durability {
namespace {

// Puts a wrapper in front of each file the default VFS opens and makes one chosen read, write,
// truncate or sync fail. SQLite reaches the code through two function tables: the VFS one, whose
// open sets up the wrapper, and the file one, whose methods unwrap the real file and forward to
// it. The four failable methods first ask one shared counter whether it is their turn. The
// callbacks and the FaultVfs object meet only in the single `state` below, so the base VFS must be
// stored there before registration and cleared only after the default is restored.
struct FaultState {
  sqlite3_vfs* base = nullptr;  // the default VFS we forward to
  sqlite3_vfs vfs{};            // ours
  bool armed = false;           // counting
  std::uint64_t calls = 0;      // counted calls since arm
  std::uint64_t fail_at = 0;    // the call that fails, 0 for none
  FaultKind fired = FaultKind::None;
};
FaultState state;

// `base` has to stay the first member: SQLite holds only a sqlite3_file pointer, and the casts to
// WrappedFile rely on both starting at the same address.
struct WrappedFile {
  sqlite3_file base;   // what SQLite sees; pMethods is ours
  sqlite3_file* real;  // the default VFS's file, behind this struct
};

sqlite3_file* real_of(sqlite3_file* file) { return reinterpret_cast<WrappedFile*>(file)->real; }

// True when this call is the one to fail.
bool fails_now(FaultKind kind) {
  if (!state.armed) return false;
  // The count rises before the comparison, so numbering starts at 1 and a `fail_at` of 0 never
  // matches. With `fail_at` 3, calls 1 and 2 pass, 3 fails, and 4 passes again while still being
  // counted.
  if (++state.calls != state.fail_at) return false;
  state.fired = kind;
  return true;
}

int close_file(sqlite3_file* f) {
  sqlite3_file* real = real_of(f);
  // A real file without methods was never opened, so there is nothing to close.
  return real->pMethods != nullptr ? real->pMethods->xClose(real) : SQLITE_OK;
}
int read_file(sqlite3_file* f, void* out, int amount, sqlite3_int64 offset) {
  if (fails_now(FaultKind::Read)) return SQLITE_IOERR_READ;
  return real_of(f)->pMethods->xRead(real_of(f), out, amount, offset);
}
int write_file(sqlite3_file* f, const void* in, int amount, sqlite3_int64 offset) {
  // Returns before forwarding, so a failed write leaves the real file untouched rather than partly
  // written.
  if (fails_now(FaultKind::Write)) return SQLITE_FULL;
  return real_of(f)->pMethods->xWrite(real_of(f), in, amount, offset);
}
int truncate_file(sqlite3_file* f, sqlite3_int64 size) {
  if (fails_now(FaultKind::Truncate)) return SQLITE_IOERR_TRUNCATE;
  return real_of(f)->pMethods->xTruncate(real_of(f), size);
}
int sync_file(sqlite3_file* f, int flags) {
  if (fails_now(FaultKind::Sync)) return SQLITE_IOERR_FSYNC;
  return real_of(f)->pMethods->xSync(real_of(f), flags);
}
// From here on the methods skip fails_now, so locking and size queries never shift the number of a
// counted call.
int file_size(sqlite3_file* f, sqlite3_int64* size) { return real_of(f)->pMethods->xFileSize(real_of(f), size); }
int lock(sqlite3_file* f, int level) { return real_of(f)->pMethods->xLock(real_of(f), level); }
int unlock(sqlite3_file* f, int level) { return real_of(f)->pMethods->xUnlock(real_of(f), level); }
int check_reserved(sqlite3_file* f, int* out) { return real_of(f)->pMethods->xCheckReservedLock(real_of(f), out); }
int file_control(sqlite3_file* f, int op, void* arg) { return real_of(f)->pMethods->xFileControl(real_of(f), op, arg); }
int sector_size(sqlite3_file* f) { return real_of(f)->pMethods->xSectorSize(real_of(f)); }
int device_flags(sqlite3_file* f) { return real_of(f)->pMethods->xDeviceCharacteristics(real_of(f)); }
int shm_map(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
  return real_of(f)->pMethods->xShmMap(real_of(f), page, size, extend, out);
}
int shm_lock(sqlite3_file* f, int offset, int n, int flags) {
  return real_of(f)->pMethods->xShmLock(real_of(f), offset, n, flags);
}
void shm_barrier(sqlite3_file* f) { real_of(f)->pMethods->xShmBarrier(real_of(f)); }
int shm_unmap(sqlite3_file* f, int remove) { return real_of(f)->pMethods->xShmUnmap(real_of(f), remove); }
// Pages SQLite gets through a memory map bypass read_file, so they are neither counted nor failed.
int fetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
  return real_of(f)->pMethods->xFetch(real_of(f), offset, amount, out);
}
int unfetch(sqlite3_file* f, sqlite3_int64 offset, void* page) {
  return real_of(f)->pMethods->xUnfetch(real_of(f), offset, page);
}

// Filled by position, so the order must match sqlite3_io_methods. Version 3 tells SQLite that the
// shared-memory methods and fetch/unfetch are present.
const sqlite3_io_methods wrapped_methods = {
    3,        close_file,  read_file,      write_file,   truncate_file, sync_file,    file_size,
    lock,     unlock,      check_reserved, file_control, sector_size,   device_flags, shm_map,
    shm_lock, shm_barrier, shm_unmap,      fetch,        unfetch,
};

int open_file(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* out_flags) {
  auto* wrapped = reinterpret_cast<WrappedFile*>(file);
  wrapped->real = reinterpret_cast<sqlite3_file*>(wrapped + 1);
  wrapped->base.pMethods = nullptr;
  // Clears the real file so that its `pMethods` reads as null when xOpen fails without setting it;
  // the test after the open depends on that.
  std::memset(wrapped->real, 0, static_cast<std::size_t>(state.base->szOsFile));
  const int rc = state.base->xOpen(state.base, name, wrapped->real, flags, out_flags);
  // The wrapper needs methods whenever the real file has them: SQLite
  // calls xClose even on a failed open that set them.
  if (wrapped->real->pMethods != nullptr) wrapped->base.pMethods = &wrapped_methods;
  return rc;
}

// The forwards pass `state.base` instead of their own VFS argument, because the default VFS's
// functions expect their own object.
int forward_delete(sqlite3_vfs*, const char* name, int sync_dir) {
  return state.base->xDelete(state.base, name, sync_dir);
}
int forward_access(sqlite3_vfs*, const char* name, int flags, int* out) {
  return state.base->xAccess(state.base, name, flags, out);
}
int forward_full_path(sqlite3_vfs*, const char* name, int size, char* out) {
  return state.base->xFullPathname(state.base, name, size, out);
}
int forward_randomness(sqlite3_vfs*, int size, char* out) { return state.base->xRandomness(state.base, size, out); }
int forward_sleep(sqlite3_vfs*, int micros) { return state.base->xSleep(state.base, micros); }
int forward_time(sqlite3_vfs*, double* out) { return state.base->xCurrentTime(state.base, out); }
int forward_last_error(sqlite3_vfs*, int size, char* out) { return state.base->xGetLastError(state.base, size, out); }
int forward_time_int64(sqlite3_vfs*, sqlite3_int64* out) { return state.base->xCurrentTimeInt64(state.base, out); }

}  // namespace

std::string fault_text(FaultKind kind) {
  switch (kind) {
    case FaultKind::Write: return sqlite3_errstr(SQLITE_FULL);
    case FaultKind::Read:
    case FaultKind::Sync:
    // The codes returned for these three are extended forms of SQLITE_IOERR, so they share its
    // text.
    case FaultKind::Truncate: return sqlite3_errstr(SQLITE_IOERR);
    case FaultKind::None: break;
  }
  return "";
}

FaultVfs::FaultVfs() {
  assert(state.base == nullptr);
  // Must run before the registration below: afterwards the lookup would return this VFS, which
  // would then forward to itself.
  state.base = sqlite3_vfs_find(nullptr);
  state.vfs = sqlite3_vfs{};
  state.vfs.iVersion = 2;
  // SQLite allocates this many bytes per file, enough for the wrapper and the real file behind it:
  // a 16-byte wrapper and a 120-byte base file need 136.
  state.vfs.szOsFile = static_cast<int>(sizeof(WrappedFile)) + state.base->szOsFile;
  state.vfs.mxPathname = state.base->mxPathname;
  state.vfs.zName = "qvl-fault";
  state.vfs.xOpen = open_file;
  state.vfs.xDelete = forward_delete;
  state.vfs.xAccess = forward_access;
  state.vfs.xFullPathname = forward_full_path;
  state.vfs.xRandomness = forward_randomness;
  state.vfs.xSleep = forward_sleep;
  state.vfs.xCurrentTime = forward_time;
  state.vfs.xGetLastError = forward_last_error;
  state.vfs.xCurrentTimeInt64 = forward_time_int64;
  // SQLite keeps this pointer rather than a copy, so the struct must stay in place while
  // registered; the 1 makes it the default.
  sqlite3_vfs_register(&state.vfs, 1);
}

// Connections opened through this VFS must be closed first, since the reset clears the base
// pointer its functions use. The old default is registered again before that pointer is lost.
FaultVfs::~FaultVfs() {
  sqlite3_vfs_unregister(&state.vfs);
  sqlite3_vfs_register(state.base, 1);
  state = FaultState{};
}

// Each call starts a fresh run. Arming with 0 just counts, which gives the range of numbers a
// later run can fail.
void FaultVfs::arm(std::uint64_t fail_at) {
  state.calls = 0;
  state.fail_at = fail_at;
  state.fired = FaultKind::None;
  state.armed = true;
}

// Leaves the count and the fired kind readable until the next arm.
void FaultVfs::disarm() { state.armed = false; }

std::uint64_t FaultVfs::calls() const { return state.calls; }

FaultKind FaultVfs::fired() const { return state.fired; }

}  // namespace qvl::durability
