#include "platform/WorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace tudien {
namespace {

// Jobs handed in one after the other and waited for later, in order: each entry of
// each is worked on exactly once, by the workers or by the thread that waits.
TEST(WorkerPool, EveryEntryOfEveryJobOnce) {
  for (unsigned threads : {0u, 1u, 3u}) {
    TWorkerPool pool(threads);
    std::vector<std::vector<std::atomic<int>>> runs;
    for (std::size_t count : {0u, 1u, 7u, 500u, 64u}) runs.emplace_back(count);
    std::vector<TWorkerPool::TJob> jobs(runs.size());
    for (std::size_t j = 0; j < jobs.size(); ++j) {
      jobs[j].Reset(runs[j].size(), [&runs, j](std::size_t i) { ++runs[j][i]; });
      pool.Submit(jobs[j]);
    }
    for (std::size_t j = 0; j < jobs.size(); ++j) {
      pool.Wait(jobs[j]);
      for (const std::atomic<int>& n : runs[j]) ASSERT_EQ(n, 1) << threads << " threads, job " << j;
    }
  }
}

// A failure of the work comes back from the wait, entries not yet taken are given up,
// and the pool goes on with the next job.
TEST(WorkerPool, AFailureIsThrownFromTheWaitAndThePoolGoesOn) {
  TWorkerPool pool(2);
  std::atomic<int> ran{0};
  TWorkerPool::TJob failing;
  // Entries that take a while, so that those after the failure are not all taken first.
  failing.Reset(3000, [&](std::size_t i) {
    ++ran;
    if (i == 50) throw std::runtime_error("entry 50");
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  });
  pool.Submit(failing);
  try {
    pool.Wait(failing);
    FAIL() << "no failure";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "entry 50");
  }
  EXPECT_LT(ran, 3000);
  std::atomic<int> next{0};
  TWorkerPool::TJob after;
  after.Reset(100, [&](std::size_t) { ++next; });
  pool.Submit(after);
  pool.Wait(after);
  EXPECT_EQ(next, 100);
}

}  // namespace
}  // namespace tudien
