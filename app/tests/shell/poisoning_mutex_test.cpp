// The poisoning mutex: a holder that fails with an exception leaves the
// mark, ordinary releases never do, and the mark stays for every later
// holder.
#include "qvl/app/shell/poisoning_mutex.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace qvl::app {
namespace {

TEST(PoisoningMutex, AFailingHolderPoisonsForGood) {
  PoisoningMutex<int> mutex(1);
  {
    auto held = mutex.lock();
    EXPECT_FALSE(held.poisoned());
    *held = 2;
  }
  EXPECT_FALSE(mutex.is_poisoned());

  try {
    auto held = mutex.lock();
    *held = 3;
    throw std::runtime_error("half done");
  } catch (const std::runtime_error&) {
  }
  EXPECT_TRUE(mutex.is_poisoned());
  for (int i = 0; i < 2; ++i) {
    auto held = mutex.lock();
    EXPECT_TRUE(held.poisoned());
    EXPECT_EQ(*held, 3);  // the value is kept as the holder left it
  }
  auto tried = mutex.try_lock();
  ASSERT_TRUE(tried);
  EXPECT_TRUE(tried->poisoned());
}

// A destructor that locks while another exception unwinds, and releases
// normally.
struct LocksWhileUnwinding {
  PoisoningMutex<int>& mutex;
  ~LocksWhileUnwinding() {
    auto held = mutex.lock();
    ++*held;
  }
};

TEST(PoisoningMutex, OnlyAnExceptionThatStartedWhileHeldPoisons) {
  PoisoningMutex<int> mutex;
  try {
    LocksWhileUnwinding locker{mutex};
    throw std::runtime_error("elsewhere");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(mutex.is_poisoned());
  EXPECT_EQ(*mutex.lock(), 1);

  // A guard carried out of the scope that took it still marks the mutex.
  try {
    std::optional<PoisoningMutex<int>::Guard> moved;
    moved.emplace(mutex.lock());
    throw std::runtime_error("while carried");
  } catch (const std::runtime_error&) {
  }
  EXPECT_TRUE(mutex.is_poisoned());
}

TEST(PoisoningMutex, TryLockIsBusyWhileAnotherThreadHolds) {
  PoisoningMutex<int> mutex;
  auto held = mutex.lock();
  bool busy = false;
  std::thread([&] { busy = !mutex.try_lock().has_value(); }).join();
  EXPECT_TRUE(busy);
  { auto released = std::move(held); }
  bool free = false;
  std::thread([&] { free = mutex.try_lock().has_value(); }).join();
  EXPECT_TRUE(free);
}

}  // namespace
}  // namespace qvl::app
