#include "tqrender/src/worker_pool.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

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
    for (const auto& wake : wakes_) wake->notify_one();
    for (std::thread& t : threads_) t.join();
  }

  void run(unsigned shares, unsigned threads, const std::function<void(unsigned)>& task) {
    if (shares == 0) return;
    const std::lock_guard turn(turn_);
    const unsigned helpers = std::min(threads, shares) - 1;
    if (helpers > 0) {
      {
        const std::lock_guard lock(mutex_);
        grow(helpers);
        task_ = &task;
        shares_ = shares;
        helpers_ = helpers;
        next_.store(0);
        finished_ = 0;
        inside_ = 0;
        failure_ = nullptr;
        ++round_;
      }
      // Only the threads this round wants: waking the others would only
      // make them ask for a core to go back to sleep.
      for (unsigned i = 0; i < helpers; ++i) wakes_[i]->notify_one();
    }
    std::exception_ptr own;
    unsigned done = 0;
    const auto next = [&] { return helpers > 0 ? next_.fetch_add(1) : done; };
    for (unsigned share; (share = next()) < shares;) {
      try {
        task(share);
      } catch (...) {
        if (!own) own = std::current_exception();
      }
      ++done;
    }
    if (helpers > 0) {
      std::unique_lock lock(mutex_);
      finished_ += done;
      // Every share is taken: wait for those other threads began, and for
      // the threads that have seen the round to let go of it.
      done_.wait(lock, [&] { return finished_ == shares_ && inside_ == 0; });
      task_ = nullptr;
      if (!own) own = failure_;
      failure_ = nullptr;
    }
    if (own) std::rethrow_exception(own);
  }

 private:
  // Under mutex_: enough threads to help.
  void grow(unsigned helpers) {
    while (threads_.size() < helpers) {
      const auto index = static_cast<unsigned>(threads_.size());
      wakes_.push_back(std::make_unique<std::condition_variable>());
      threads_.emplace_back([this, index, seen = round_] { work(index, seen); });
    }
  }

  void work(unsigned index, std::uint64_t seen) {
    std::unique_lock lock(mutex_);
    std::condition_variable& wake = *wakes_[index];
    for (;;) {
      wake.wait(lock, [&] { return stop_ || round_ != seen; });
      if (stop_) return;
      seen = round_;
      // A round may want fewer helpers than the pool has, or be over.
      if (index >= helpers_ || task_ == nullptr) continue;
      const std::function<void(unsigned)>* task = task_;
      const unsigned shares = shares_;
      ++inside_;
      lock.unlock();
      std::exception_ptr failure;
      unsigned done = 0;
      for (unsigned share; (share = next_.fetch_add(1)) < shares;) {
        try {
          (*task)(share);
        } catch (...) {
          if (!failure) failure = std::current_exception();
        }
        ++done;
      }
      lock.lock();
      if (failure && !failure_) failure_ = failure;
      finished_ += done;
      --inside_;
      if (finished_ == shares_ && inside_ == 0) done_.notify_one();
    }
  }

  std::mutex turn_;  // one round at a time
  std::mutex mutex_;
  std::vector<std::unique_ptr<std::condition_variable>> wakes_;  // by thread, under mutex_
  std::condition_variable done_;
  std::vector<std::thread> threads_;
  const std::function<void(unsigned)>* task_ = nullptr;
  unsigned shares_ = 0;
  unsigned helpers_ = 0;
  unsigned finished_ = 0;  // shares run to the end, under mutex_
  unsigned inside_ = 0;    // threads taking shares of the round, under mutex_
  std::atomic<unsigned> next_ = 0;
  std::uint64_t round_ = 0;
  std::exception_ptr failure_;
  bool stop_ = false;
};

Pool& pool() {
  static Pool instance;
  return instance;
}

}  // namespace

void run(unsigned shares, unsigned threads, const std::function<void(unsigned)>& task) {
  pool().run(shares, std::max(threads, 1u), task);
}

unsigned usable_cpus() {
#if defined(__linux__)
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) == 0) return std::max(CPU_COUNT(&set), 1);
#endif
  return std::max(std::thread::hardware_concurrency(), 1u);
}

}  // namespace worker_pool
