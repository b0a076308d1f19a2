#pragma once

// The row workers: one set of threads, started once and parked between
// calls, that runs the rows of every picture loop of the program (the
// picture operations, the fills, the colour chain, automatic levels, the
// scaling copies, and the effect plug-ins' tasks through the host).
// Starting a thread costs far more than waking a parked one, so no loop
// starts a thread of its own. A caller takes parked workers for its call
// alone and gives them back when it is done, so calls from several threads
// at once never wait for each other's rows.

#include <cstdint>
#include <functional>

namespace platform {

// The processor cores this process may be scheduled on (at least 1).
int schedulableCores();

// How many threads one loop spreads its rows over at the most, the
// calling thread included: the schedulable cores, but no more than eight.
int rowThreadLimit();

// The workers started so far (for tests).
int rowWorkersStarted();

// How the calling thread takes part in runTasks.
enum class RowCaller {
  // The calling thread takes tasks too, in turn with the workers; when it
  // runs out of tasks it waits only for the tasks a worker has begun, so a
  // worker that the system wakes late costs nothing.
  Helps,
  // Each task gets a worker of its own; a task for which no worker can be
  // had runs on the calling thread, which then waits for all of them.
  Waits,
};

// Runs task(context, i) once for every i in [0, count) on up to `threads`
// threads (the calling thread counted, under RowCaller::Helps) and returns
// when every task has run. The first exception a task throws is thrown
// again here once no task runs any more; the tasks not yet begun are not
// run.
void runTasks(int32_t count, int32_t threads, void (*task)(void* context, int32_t index), void* context,
              RowCaller caller);

// Below this many rows for each thread a loop is not split: fewer rows cost
// less on the calling thread than waking a worker for them.
inline constexpr int kMinRowsPerThread = 64;

// Runs fn(begin, end) over [0, count) on one thread for every minPerThread
// rows, at most rowThreadLimit() of them, the calling thread included (the
// calling thread alone below 2 x minPerThread rows), in slices of several
// per thread; returns when all slices are done. The first exception a slice
// throws is thrown again here, once no slice runs any more.
void parallelFor(int count, const std::function<void(int, int)>& fn, int minPerThread = kMinRowsPerThread);

}  // namespace platform
