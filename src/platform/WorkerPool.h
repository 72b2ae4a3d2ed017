// Threads that work through the entries of jobs, oldest job first. The thread that
// hands a job in goes on with other work meanwhile, and helps with the job when it waits
// for it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tudien {

class TWorkerPool {
 public:
  // Entries 0 to count-1, each given to the work once, on any thread. A job is not
  // moved while it is handed in.
  class TJob {
   public:
    void Reset(std::size_t count, std::function<void(std::size_t)> work);

   private:
    friend class TWorkerPool;
    // Takes one entry and works on it; false when none is left to take.
    bool RunOne(std::size_t& finished);

    std::function<void(std::size_t)> FWork;
    std::size_t FCount = 0;
    std::atomic<std::size_t> FNext{0};
    // Under the pool's lock: entries finished, threads that may still take from the
    // job, and the first failure of its work, after which no entry is taken.
    std::size_t FDone = 0;
    int FUsers = 0;
    std::exception_ptr FFailure;
  };

  // Up to `threads` threads: fewer, or none, when the system cannot make more; the jobs
  // are then done by the threads that wait for them.
  explicit TWorkerPool(unsigned threads);
  ~TWorkerPool();
  TWorkerPool(const TWorkerPool&) = delete;
  TWorkerPool& operator=(const TWorkerPool&) = delete;

  void Submit(TJob& job);
  // Helps with the job until every entry of it is taken, then waits for the others';
  // throws the first exception of its work.
  void Wait(TJob& job);

 private:
  void Serve();
  void Failed(TJob& job, std::exception_ptr failure);

  std::mutex FMutex;
  std::condition_variable FWake, FDone;
  std::vector<TJob*> FJobs;
  bool FStop = false;
  std::vector<std::thread> FThreads;
};

}  // namespace tudien
