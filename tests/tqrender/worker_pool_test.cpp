#include "tqrender/src/worker_pool.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

TEST(WorkerPool, RunsEveryShareOnceInEveryRound) {
  for (unsigned round = 0; round < 300; ++round) {
    const unsigned shares = 1 + round % 9;
    std::vector<std::atomic<int>> calls(shares);
    worker_pool::run(shares, shares, [&calls](unsigned t) { calls[t].fetch_add(1); });
    for (unsigned t = 0; t < shares; ++t) ASSERT_EQ(calls[t].load(), 1) << round << " " << t;
  }
}

TEST(WorkerPool, PassesOnAnExceptionAfterEveryShareHasFinished) {
  std::atomic<int> finished = 0;
  EXPECT_THROW(worker_pool::run(4, 4,
                                [&finished](unsigned t) {
                                  if (t == 1) throw std::runtime_error("share 1");
                                  finished.fetch_add(1);
                                }),
               std::runtime_error);
  EXPECT_EQ(finished.load(), 3);
  // The pool still works afterwards.
  std::atomic<int> calls = 0;
  worker_pool::run(4, 4, [&calls](unsigned /*t*/) { calls.fetch_add(1); });
  EXPECT_EQ(calls.load(), 4);
}

TEST(WorkerPool, CallsFromSeveralThreadsTakeTurns) {
  std::atomic<int> calls = 0;
  std::vector<std::thread> callers;
  for (int c = 0; c < 4; ++c) {
    callers.emplace_back([&calls] {
      for (int round = 0; round < 50; ++round)
        worker_pool::run(3, 3, [&calls](unsigned /*t*/) { calls.fetch_add(1); });
    });
  }
  for (std::thread& t : callers) t.join();
  EXPECT_EQ(calls.load(), 4 * 50 * 3);
}

// Shares go to whichever thread asks next: more shares than threads, fewer,
// one thread alone (the caller, in order), and threads kept busy elsewhere
// so that they come late or not at all.
TEST(WorkerPool, RunsEveryShareOnceWhateverTheThreads) {
  struct Case {
    unsigned shares;
    unsigned threads;
  };
  const Case cases[] = {{16, 4}, {3, 8}, {12, 12}, {7, 1}, {1, 6}, {40, 3}};
  for (const Case& c : cases) {
    for (int round = 0; round < 30; ++round) {
      std::vector<std::atomic<int>> calls(c.shares);
      worker_pool::run(c.shares, c.threads, [&calls](unsigned t) { calls[t].fetch_add(1); });
      for (unsigned t = 0; t < c.shares; ++t)
        ASSERT_EQ(calls[t].load(), 1) << c.shares << " " << c.threads << " " << round;
    }
  }
  std::vector<unsigned> order;
  const auto caller = std::this_thread::get_id();
  bool elsewhere = false;
  worker_pool::run(5, 1, [&](unsigned t) {
    order.push_back(t);
    elsewhere = elsewhere || std::this_thread::get_id() != caller;
  });
  EXPECT_EQ(order, (std::vector<unsigned>{0, 1, 2, 3, 4}));
  EXPECT_FALSE(elsewhere);
}

// A share that takes long does not hold the others: the threads that are
// free take them, and the round ends when the long one does.
TEST(WorkerPool, FreeThreadsTakeTheRemainingShares) {
  std::atomic<int> calls = 0;
  std::atomic<bool> slow_done = false;
  worker_pool::run(24, 4, [&](unsigned t) {
    if (t == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      slow_done = true;
    }
    calls.fetch_add(1);
  });
  EXPECT_TRUE(slow_done.load());
  EXPECT_EQ(calls.load(), 24);
}

TEST(WorkerPool, CountsTheUsableCpus) {
  EXPECT_GE(worker_pool::usable_cpus(), 1u);
  EXPECT_LE(worker_pool::usable_cpus(), std::max(std::thread::hardware_concurrency(), 1u));
}

}  // namespace
