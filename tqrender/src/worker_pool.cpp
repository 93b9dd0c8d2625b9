#include "tqrender/src/worker_pool.hpp"

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace worker_pool {

namespace {

class Pool {
 public:
  Pool() = default;
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;

  ~Pool() {
    {
      const std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

  void run(unsigned shares, const std::function<void(unsigned)>& task) {
    if (shares == 0) return;
    const std::lock_guard turn(turn_);
    {
      const std::lock_guard lock(mutex_);
      while (threads_.size() + 1 < shares) {
        const auto index = static_cast<unsigned>(threads_.size());
        threads_.emplace_back([this, index] { work(index); });
      }
      task_ = &task;
      shares_ = shares;
      pending_ = shares - 1;
      failure_ = nullptr;
      ++round_;
    }
    wake_.notify_all();
    std::exception_ptr own;
    try {
      task(shares - 1);
    } catch (...) {
      own = std::current_exception();
    }
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return pending_ == 0; });
    task_ = nullptr;
    if (own) std::rethrow_exception(own);
    if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
  }

 private:
  void work(unsigned index) {
    std::uint64_t seen = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return stop_ || round_ != seen; });
      if (stop_) return;
      seen = round_;
      // A round may need fewer threads than the pool has.
      if (index + 1 >= shares_) continue;
      const std::function<void(unsigned)>* task = task_;
      lock.unlock();
      std::exception_ptr failure;
      try {
        (*task)(index);
      } catch (...) {
        failure = std::current_exception();
      }
      lock.lock();
      if (failure && !failure_) failure_ = failure;
      if (--pending_ == 0) done_.notify_one();
    }
  }

  std::mutex turn_;  // one round at a time
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::vector<std::thread> threads_;
  const std::function<void(unsigned)>* task_ = nullptr;
  unsigned shares_ = 0;
  unsigned pending_ = 0;
  std::uint64_t round_ = 0;
  std::exception_ptr failure_;
  bool stop_ = false;
};

Pool& pool() {
  static Pool instance;
  return instance;
}

}  // namespace

void run(unsigned shares, const std::function<void(unsigned)>& task) { pool().run(shares, task); }

}  // namespace worker_pool
