// The queue behind the usage and crash-report clients: callers hand over
// texts without waiting on the network, one thread of the queue's own sends
// them in batches, and a flush waits, for a limited time, until everything
// handed over has been dealt with.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qvl::app::updates {

class SendQueue {
 public:
  //! Sends one batch; runs on the queue's thread, its failures stay there.
  using Sender = std::function<void(std::vector<std::string> batch)>;

  //! Starts the thread; batches hold at most `batch_limit` texts.
  SendQueue(std::size_t batch_limit, Sender sender);
  //! Stops the thread after the batch on its way; the rest is dropped.
  ~SendQueue();
  SendQueue(const SendQueue&) = delete;
  SendQueue& operator=(const SendQueue&) = delete;

  //! Hands a text over; never blocks on the network.
  void push(std::string text);
  //! Waits until the queue is empty and no batch is on its way, at most `limit`.
  void flush(std::chrono::milliseconds limit);

 private:
  void run(std::stop_token stop);

  std::size_t batch_limit_;           //!< texts per batch
  Sender sender_;                     //!< sends a batch
  std::mutex mutex_;                  //!< guards queue_ and sending_
  std::condition_variable_any wake_;  //!< a text was queued, or stop
  std::condition_variable_any idle_;  //!< the queue ran empty
  std::deque<std::string> queue_;     //!< texts still to send
  bool sending_ = false;              //!< a batch is on its way
  std::jthread worker_;               //!< last: starts after the members it uses
};

}  // namespace qvl::app::updates
