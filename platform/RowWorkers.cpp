#include "platform/RowWorkers.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <new>
#include <semaphore>
#include <system_error>
#include <thread>
#include <vector>

namespace platform {

namespace {

// Never more threads than this, whatever the callers ask: a call that finds
// none left runs its tasks on its own thread.
constexpr size_t kMostWorkers = 64;

// One call of runTasks: its tasks, the next one not yet taken, and the
// first exception a task raised.
struct Job {
  void (*task)(void*, int32_t);
  void* context;
  int32_t count;
  std::atomic<int32_t> next{0};
  std::atomic<bool> failed{false};
  std::exception_ptr error;

  // Runs the task, or records its exception and lets no further task start.
  void run(int32_t index) {
    try {
      task(context, index);
    } catch (...) {
      if (!failed.exchange(true)) error = std::current_exception();
      next.store(count);
    }
  }
  // Takes and runs tasks until none is left.
  void drain() {
    for (int32_t i = next.fetch_add(1); i < count; i = next.fetch_add(1)) run(i);
  }
};

class Worker;

class Pool {
 public:
  ~Pool();
  // Up to `count` parked workers for the caller alone; fewer when no more
  // are parked and none can be started. A helping caller has new workers
  // started only while no cancelled worker is still on its way back: one
  // the system has not woken yet would not have been of use either.
  int32_t take(Worker** out, int32_t count, bool helping);
  // A worker back from a call; `cancelled`: one that gives itself back.
  void give(Worker* worker, bool cancelled = false);
  void cancelled();
  int32_t started();

 private:
  std::mutex mutex_;
  std::condition_variable parkedChanged_;
  std::vector<Worker*> all_;
  std::vector<Worker*> parked_;
  int32_t returning_ = 0;  // cancelled, not yet given back
};

Pool& pool() {
  static Pool p;
  return p;
}

class Worker {
 public:
  enum State : int { Idle, Assigned, Running, Cancelled };

  static Worker* launch() {
    auto* w = new (std::nothrow) Worker();
    if (!w) return nullptr;
    try {
      w->thread_ = std::thread(&Worker::loop, w);
    } catch (const std::system_error&) {
      delete w;
      return nullptr;
    }
    return w;
  }
  // index < 0: the worker takes tasks from the job in turn; else it runs
  // that one task.
  void start(Job* job, int32_t index) {
    job_ = job;
    index_ = index;
    state_.store(Assigned);
    go_.release();
  }
  // A worker that has not begun is told not to; true when it had not. It
  // then gives itself back when it wakes.
  bool cancel() {
    int expected = Assigned;
    return state_.compare_exchange_strong(expected, Cancelled);
  }
  void wait() {
    finished_.acquire();
    state_.store(Idle);
  }
  void stop() {
    stop_ = true;
    go_.release();
    thread_.join();
  }

 private:
  void loop() {
    for (;;) {
      go_.acquire();
      if (stop_) return;
      int expected = Assigned;
      if (!state_.compare_exchange_strong(expected, Running)) {
        // Cancelled: the caller ran our share and has gone on.
        state_.store(Idle);
        pool().give(this, true);
        continue;
      }
      if (index_ >= 0)
        job_->run(index_);
      else
        job_->drain();
      finished_.release();
    }
  }

  std::binary_semaphore go_{0};
  std::binary_semaphore finished_{0};
  std::atomic<int> state_{Idle};
  Job* job_ = nullptr;
  int32_t index_ = -1;
  bool stop_ = false;
  std::thread thread_;
};

// At exit. A cancelled worker gives itself back once it wakes; one still
// busy with a call that outlives the program's statics is left as it is.
Pool::~Pool() {
  std::unique_lock lock(mutex_);
  parkedChanged_.wait_for(lock, std::chrono::seconds(2), [this] { return parked_.size() == all_.size(); });
  for (Worker* w : parked_) {
    w->stop();
    delete w;
  }
  parked_.clear();
}

int32_t Pool::take(Worker** out, int32_t count, bool helping) {
  int32_t got = 0;
  std::lock_guard lock(mutex_);
  while (got < count && !parked_.empty()) {
    out[got++] = parked_.back();
    parked_.pop_back();
  }
  while (got < count && all_.size() < kMostWorkers && !(helping && returning_ > 0)) {
    // Room for every worker, so that giving them back never allocates.
    try {
      all_.reserve(all_.size() + 1);
      parked_.reserve(all_.size() + 1);
    } catch (const std::bad_alloc&) {
      break;
    }
    Worker* w = Worker::launch();
    if (!w) break;
    all_.push_back(w);
    out[got++] = w;
  }
  return got;
}

void Pool::give(Worker* worker, bool cancelled) {
  {
    std::lock_guard lock(mutex_);
    parked_.push_back(worker);
    if (cancelled) --returning_;
  }
  parkedChanged_.notify_all();
}

void Pool::cancelled() {
  std::lock_guard lock(mutex_);
  ++returning_;
}

int32_t Pool::started() {
  std::lock_guard lock(mutex_);
  return int32_t(all_.size());
}

}  // namespace

int schedulableCores() {
  static const int cores = [] {
    cpu_set_t set;
    CPU_ZERO(&set);
    int n = sched_getaffinity(0, sizeof(set), &set) == 0 ? CPU_COUNT(&set) : 0;
    if (n <= 0) n = int(std::thread::hardware_concurrency());
    return std::max(1, n);
  }();
  return cores;
}

int rowThreadLimit() { return std::min(8, schedulableCores()); }

int rowWorkersStarted() { return pool().started(); }

void runTasks(int32_t count, int32_t threads, void (*task)(void*, int32_t), void* context, RowCaller caller) {
  if (count <= 0 || !task) return;
  Job job{task, context, count, {0}, {false}, nullptr};
  const bool helps = caller == RowCaller::Helps;
  // Helping, the caller is one of the threads and there is no use for more
  // threads than tasks.
  const int32_t wanted = helps ? std::min(threads, count) - 1 : std::min(threads, count);
  if (wanted <= 0) {
    job.drain();
  } else {
    Worker* workers[kMostWorkers];
    const int32_t got = pool().take(workers, std::min<int32_t>(wanted, int32_t(kMostWorkers)), helps);
    if (helps) {
      for (int32_t i = 0; i < got; ++i) workers[i]->start(&job, -1);
      job.drain();
      for (int32_t i = 0; i < got; ++i) {
        if (workers[i]->cancel()) {
          pool().cancelled();  // it gives itself back
          continue;
        }
        workers[i]->wait();
        pool().give(workers[i]);
      }
    } else {
      // The caller runs the tasks without a worker of their own.
      job.next.store(got);
      for (int32_t i = 0; i < got; ++i) workers[i]->start(&job, i);
      job.drain();
      for (int32_t i = 0; i < got; ++i) {
        workers[i]->wait();
        pool().give(workers[i]);
      }
    }
  }
  if (job.error) std::rethrow_exception(job.error);
}

void parallelFor(int count, const std::function<void(int, int)>& fn, int minPerThread) {
  if (count <= 0) return;
  const int most = count / std::max(1, minPerThread);
  const int threads = std::clamp(most, 1, rowThreadLimit());
  if (threads == 1) {
    fn(0, count);
    return;
  }
  // Several slices for each thread, also when that makes them smaller than
  // minPerThread: the threads that run take the slices of one the system
  // has not started yet.
  const int per = (count + std::min(count, threads * 4) - 1) / std::min(count, threads * 4);
  const int slices = (count + per - 1) / per;
  struct Slices {
    const std::function<void(int, int)>* fn;
    int per, count;
  } s{&fn, per, count};
  runTasks(
      slices, threads,
      [](void* context, int32_t i) {
        const auto* s = static_cast<const Slices*>(context);
        (*s->fn)(i * s->per, std::min(s->count, (i + 1) * s->per));
      },
      &s, RowCaller::Helps);
}

}  // namespace platform
