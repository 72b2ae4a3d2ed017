#include "platform/WorkerPool.h"

#include <algorithm>
#include <new>
#include <system_error>

namespace tudien {

void TWorkerPool::TJob::Reset(std::size_t count, std::function<void(std::size_t)> work) {
  FWork = std::move(work);
  FCount = count;
  FNext = 0;
  FDone = 0;
  FUsers = 0;
  FFailure = nullptr;
}

bool TWorkerPool::TJob::RunOne(std::size_t& finished) {
  const std::size_t i = FNext++;
  if (i >= FCount) return false;
  FWork(i);
  ++finished;
  return true;
}

// As many threads as the system gives, up to `threads`: a job still ends with none, since
// the thread that waits for it works through it.
TWorkerPool::TWorkerPool(unsigned threads) {
  try {
    FThreads.reserve(threads);
    for (unsigned k = 0; k < threads; ++k) FThreads.emplace_back([this] { Serve(); });
  } catch (const std::system_error&) {  // no thread now (EAGAIN: no memory, a limit)
  } catch (const std::bad_alloc&) {
  }
}

TWorkerPool::~TWorkerPool() {
  {
    std::lock_guard lock(FMutex);
    FStop = true;
  }
  FWake.notify_all();
  for (std::thread& t : FThreads) t.join();
}

void TWorkerPool::Submit(TJob& job) {
  if (job.FCount == 0) return;
  {
    std::lock_guard lock(FMutex);
    FJobs.push_back(&job);
  }
  FWake.notify_all();
}

// The entries not yet taken are given up: the job ends with those already taken.
void TWorkerPool::Failed(TJob& job, std::exception_ptr failure) {
  // Entries given up count as finished; FNext past the end stops the others taking more.
  const std::size_t taken = std::min(job.FNext.exchange(job.FCount), job.FCount);
  job.FDone += job.FCount - taken;
  if (!job.FFailure) job.FFailure = std::move(failure);
}

void TWorkerPool::Wait(TJob& job) {
  std::size_t finished = 0;
  std::exception_ptr failure;
  try {
    while (job.RunOne(finished)) {
    }
  } catch (...) {
    failure = std::current_exception();
    ++finished;
  }
  std::unique_lock lock(FMutex);
  if (failure) Failed(job, std::move(failure));
  job.FDone += finished;
  std::erase(FJobs, &job);
  FDone.wait(lock, [&] { return job.FDone >= job.FCount && job.FUsers == 0; });
  if (job.FFailure) std::rethrow_exception(job.FFailure);
}

void TWorkerPool::Serve() {
  std::unique_lock lock(FMutex);
  for (;;) {
    FWake.wait(lock, [&] { return FStop || !FJobs.empty(); });
    if (FStop) return;
    TJob* job = FJobs.front();
    ++job->FUsers;
    lock.unlock();
    std::size_t finished = 0;
    std::exception_ptr failure;
    try {
      while (job->RunOne(finished)) {
      }
    } catch (...) {
      failure = std::current_exception();
      ++finished;
    }
    lock.lock();
    if (failure) Failed(*job, std::move(failure));
    // Every entry taken: no thread takes from it again.
    std::erase(FJobs, job);
    job->FDone += finished;
    --job->FUsers;
    if (job->FDone >= job->FCount && job->FUsers == 0) FDone.notify_all();
  }
}

}  // namespace tudien
