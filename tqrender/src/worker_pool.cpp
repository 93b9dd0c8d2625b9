#include "tqrender/src/worker_pool.hpp"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace worker_pool {

namespace {

using Clock = std::chrono::steady_clock;

// How long a woken thread waits for its round, and the caller for the
// round's end, by polling rather than sleeping: waking a sleeping thread
// cost tens of microseconds, as much as a small share of work.
constexpr auto kSpinFor = std::chrono::microseconds(2000);

void relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#else
  std::this_thread::yield();
#endif
}

// Polls until done() or the time is up.
template <class Done>
void poll(Done&& done, Clock::duration limit) {
  const auto until = Clock::now() + limit;
  for (unsigned n = 1; !done(); ++n) {
    relax();
    if (n % 64 == 0 && Clock::now() >= until) return;
  }
}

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

  void wake(unsigned shares) {
    {
      const std::lock_guard lock(mutex_);
      grow(shares);
      ++alarm_;
      alarm_shares_ = shares;
    }
    wake_.notify_all();
  }

  void run(unsigned shares, const std::function<void(unsigned)>& task) {
    if (shares == 0) return;
    const std::lock_guard turn(turn_);
    {
      const std::lock_guard lock(mutex_);
      grow(shares);
      task_ = &task;
      shares_ = shares;
      pending_.store(shares - 1);
      failure_ = nullptr;
      round_.fetch_add(1, std::memory_order_release);
    }
    // Threads already polling see the round without this.
    wake_.notify_all();
    std::exception_ptr own;
    try {
      task(shares - 1);
    } catch (...) {
      own = std::current_exception();
    }
    poll([this] { return pending_.load(std::memory_order_acquire) == 0; }, kSpinFor);
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return pending_.load() == 0; });
    task_ = nullptr;
    if (own) std::rethrow_exception(own);
    if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
  }

 private:
  // Under mutex_: enough threads for the shares.
  void grow(unsigned shares) {
    while (threads_.size() + 1 < shares) {
      const auto index = static_cast<unsigned>(threads_.size());
      // The thread may start after the round that needs it has begun: it
      // looks for rounds after the present one.
      threads_.emplace_back(
          [this, index, seen = round_.load(), alarm = alarm_] { work(index, seen, alarm); });
    }
  }

  void work(unsigned index, std::uint64_t seen, std::uint64_t alarm) {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return stop_ || round_.load() != seen || alarm_ != alarm; });
      if (stop_) return;
      alarm = alarm_;
      if (round_.load() == seen) {
        // Woken ahead of a round: poll for it while it is being prepared,
        // if the round will need this thread.
        if (index + 1 >= alarm_shares_) continue;
        lock.unlock();
        poll([&] { return round_.load(std::memory_order_acquire) != seen; }, kSpinFor);
        lock.lock();
        if (round_.load() == seen) continue;
      }
      seen = round_.load();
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
      if (pending_.fetch_sub(1) == 1) done_.notify_one();
    }
  }

  std::mutex turn_;  // one round at a time
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::vector<std::thread> threads_;
  const std::function<void(unsigned)>* task_ = nullptr;
  unsigned shares_ = 0;
  std::atomic<unsigned> pending_ = 0;
  std::atomic<std::uint64_t> round_ = 0;
  std::uint64_t alarm_ = 0;    // wake calls
  unsigned alarm_shares_ = 0;  // the last one's shares
  std::exception_ptr failure_;
  bool stop_ = false;
};

Pool& pool() {
  static Pool instance;
  return instance;
}

}  // namespace

void wake(unsigned shares) { pool().wake(shares); }

void run(unsigned shares, const std::function<void(unsigned)>& task) { pool().run(shares, task); }

}  // namespace worker_pool
