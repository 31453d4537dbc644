// The sending queue's thread.
#include "qvl/app/updates/send_queue.hpp"

namespace qvl::app::updates {

// Hands queued texts to the sender in batches on a thread of its own. Pushing wakes that thread,
// and flushing waits, up to a limit, until nothing is queued or being sent. The mutex guards the
// queue and the sending flag but is released while the sender runs, so pushing need not wait for
// it.
SendQueue::SendQueue(std::size_t batch_limit, Sender sender)
    : batch_limit_(batch_limit), sender_(std::move(sender)), worker_([this](std::stop_token stop) { run(stop); }) {}

SendQueue::~SendQueue() {
  worker_.request_stop();
  wake_.notify_all();
}

void SendQueue::push(std::string text) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(text));
  }
  wake_.notify_all();
}

void SendQueue::flush(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  idle_.wait_for(lock, limit, [&] { return queue_.empty() && !sending_; });
}

void SendQueue::run(std::stop_token stop) {
  std::unique_lock lock(mutex_);
  while (!stop.stop_requested()) {
    wake_.wait(lock, stop, [&] { return !queue_.empty(); });
    if (queue_.empty()) continue;
    std::vector<std::string> batch;
    while (!queue_.empty() && batch.size() < batch_limit_) {
      batch.push_back(std::move(queue_.front()));
      queue_.pop_front();
    }
    // The batch has already left the queue, so without this flag a flush would return before it
    // was sent.
    sending_ = true;
    lock.unlock();
    sender_(std::move(batch));
    lock.lock();
    sending_ = false;
    idle_.notify_all();
  }
}

}  // namespace qvl::app::updates
