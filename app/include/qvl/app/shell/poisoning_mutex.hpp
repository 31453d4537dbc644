// A mutex around one value that remembers a failure of its holder. When an
// exception leaves a scope while that scope holds the lock, the value may
// be half changed; the mutex then marks itself poisoned, and every later
// holder is told so. The mark is never cleared: the application answers
// "state poisoned" for such a lock instead of working on doubtful state.
// Ordinary failures travel as values and never poison anything.
//
// Thread safety: the value is reached only through a guard, and a guard
// exists only while its thread holds the lock.
#pragma once

#include <atomic>
#include <exception>
#include <mutex>
#include <optional>
#include <utility>

namespace qvl::app {

template <class T>
class PoisoningMutex {
 public:
  //! Holds the lock and gives the value; releasing it while an exception
  //! that started after the lock was taken is unwinding poisons the mutex.
  class Guard {
   public:
    Guard(Guard&&) noexcept = default;
    Guard& operator=(Guard&&) = delete;
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    ~Guard() {
      if (lock_.owns_lock() && std::uncaught_exceptions() > exceptions_at_lock_)
        owner_->poisoned_.store(true, std::memory_order_relaxed);
    }

    //! Whether the mutex was poisoned when this guard took it.
    bool poisoned() const { return poisoned_; }
    T& operator*() const { return owner_->value_; }
    T* operator->() const { return &owner_->value_; }

   private:
    friend class PoisoningMutex;
    Guard(PoisoningMutex& owner, std::unique_lock<std::mutex> lock)
        : owner_(&owner),
          lock_(std::move(lock)),
          exceptions_at_lock_(std::uncaught_exceptions()),
          poisoned_(owner.poisoned_.load(std::memory_order_relaxed)) {}

    PoisoningMutex* owner_;              //!< the mutex held
    std::unique_lock<std::mutex> lock_;  //!< released last, after the poison mark
    int exceptions_at_lock_;             //!< exceptions already unwinding when taken
    bool poisoned_;                      //!< the mark as found
  };

  PoisoningMutex() = default;
  explicit PoisoningMutex(T value) : value_(std::move(value)) {}
  PoisoningMutex(const PoisoningMutex&) = delete;
  PoisoningMutex& operator=(const PoisoningMutex&) = delete;

  //! Waits for the lock; the guard tells whether the mutex is poisoned.
  Guard lock() { return Guard(*this, std::unique_lock<std::mutex>(mutex_)); }

  //! Takes the lock when it is free; none when another thread holds it.
  std::optional<Guard> try_lock() {
    std::unique_lock<std::mutex> lock(mutex_, std::try_to_lock);
    if (!lock.owns_lock()) return std::nullopt;
    return Guard(*this, std::move(lock));
  }

  //! Whether a holder has failed; a snapshot that may change at once.
  bool is_poisoned() const { return poisoned_.load(std::memory_order_relaxed); }

 private:
  std::mutex mutex_;
  std::atomic<bool> poisoned_{false};  //!< set under the lock, read under it by guards
  T value_{};                          //!< guarded by mutex_
};

}  // namespace qvl::app
