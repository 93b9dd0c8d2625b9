#pragma once
// A few worker threads kept for the renderer's parallel loops, so that a
// call pays for waking them rather than for starting and joining threads.
// They start on first use and are joined at process exit.

#include <functional>

namespace worker_pool {

// Runs task(0) to task(shares - 1), each once, the last on the calling
// thread and the others on pool threads, all at once (so shares may wait
// for each other), and returns when all are done.
// Calls from several threads take turns. An exception from a task is
// passed on to the caller once every share has finished.
void run(unsigned shares, const std::function<void(unsigned)>& task);

// Wakes the threads a round of this many shares will use, so that they are
// running when it starts: for a caller that knows a round is coming and has
// other work to do first. They poll for it a short while, then sleep again.
void wake(unsigned shares);

}  // namespace worker_pool
