#include "tqrender/src/worker_pool.hpp"

#include <gtest/gtest.h>

#include <atomic>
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

}  // namespace
