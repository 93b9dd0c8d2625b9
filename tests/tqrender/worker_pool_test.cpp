#include "tqrender/src/worker_pool.hpp"

#include <gtest/gtest.h>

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
    worker_pool::run(shares, [&calls](unsigned t) { calls[t].fetch_add(1); });
    for (unsigned t = 0; t < shares; ++t) ASSERT_EQ(calls[t].load(), 1) << round << " " << t;
  }
}

TEST(WorkerPool, PassesOnAnExceptionAfterEveryShareHasFinished) {
  std::atomic<int> finished = 0;
  EXPECT_THROW(worker_pool::run(4,
                                [&finished](unsigned t) {
                                  if (t == 1) throw std::runtime_error("share 1");
                                  finished.fetch_add(1);
                                }),
               std::runtime_error);
  EXPECT_EQ(finished.load(), 3);
  // The pool still works afterwards.
  std::atomic<int> calls = 0;
  worker_pool::run(4, [&calls](unsigned /*t*/) { calls.fetch_add(1); });
  EXPECT_EQ(calls.load(), 4);
}

TEST(WorkerPool, CallsFromSeveralThreadsTakeTurns) {
  std::atomic<int> calls = 0;
  std::vector<std::thread> callers;
  for (int c = 0; c < 4; ++c) {
    callers.emplace_back([&calls] {
      for (int round = 0; round < 50; ++round)
        worker_pool::run(3, [&calls](unsigned /*t*/) { calls.fetch_add(1); });
    });
  }
  for (std::thread& t : callers) t.join();
  EXPECT_EQ(calls.load(), 4 * 50 * 3);
}

// A caller wakes the threads before it prepares a round: as many as the
// round needs, fewer or more, with the round coming at once, after the
// threads have gone back to sleep, or never.
TEST(WorkerPool, RunsEveryShareOnceAfterAWake) {
  struct Case {
    unsigned woken;
    unsigned shares;
    std::chrono::milliseconds gap;
  };
  const Case cases[] = {
      {4, 4, std::chrono::milliseconds(0)},   {9, 3, std::chrono::milliseconds(0)},
      {2, 6, std::chrono::milliseconds(0)},   {5, 5, std::chrono::milliseconds(5)},
      {12, 12, std::chrono::milliseconds(0)}, {7, 1, std::chrono::milliseconds(1)},
  };
  for (const Case& c : cases) {
    for (int round = 0; round < 20; ++round) {
      worker_pool::wake(c.woken);
      std::this_thread::sleep_for(c.gap);
      std::vector<std::atomic<int>> calls(c.shares);
      worker_pool::run(c.shares, [&calls](unsigned t) { calls[t].fetch_add(1); });
      for (unsigned t = 0; t < c.shares; ++t)
        ASSERT_EQ(calls[t].load(), 1) << c.woken << " " << c.shares << " " << round;
    }
  }
  // Woken for a round that never comes: the next one still runs whole.
  worker_pool::wake(6);
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::atomic<int> calls = 0;
  worker_pool::run(6, [&calls](unsigned /*t*/) { calls.fetch_add(1); });
  EXPECT_EQ(calls.load(), 6);
}

}  // namespace
