#pragma once
// A few worker threads kept for the renderer's parallel loops, so that a
// call pays for waking them rather than for starting and joining threads.
// They start on first use and are joined at process exit.

#include <functional>

namespace worker_pool {

// Runs task(0) to task(shares - 1), each once, on the calling thread and on
// up to `threads` - 1 pool threads, and returns when all are done. Shares
// go one at a time to whichever thread asks next, the caller among them: a
// thread that wakes late, on a machine busy with other work, takes fewer
// or none, and the caller waits only for shares other threads have begun.
// A share may wait only for work another share has begun, since a share
// may never run until the caller's own have ended. No thread polls; one
// with nothing to do sleeps.
// Calls from several threads take turns. An exception from a task is
// passed on to the caller once every share has finished.
void run(unsigned shares, unsigned threads, const std::function<void(unsigned)>& task);

// The CPUs this process may run on (its affinity), at least 1.
unsigned usable_cpus();

}  // namespace worker_pool
