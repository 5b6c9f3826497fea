// The OS threads on which the free run's parallel workers run their bodies.
// A worker lives for one run of its parallel node, and a document that
// nests parallel nodes starts and ends hundreds of them a second; creating
// and joining a thread for each (its stack mapped and unmapped, every core
// told to drop the old mapping) cost more than the trees themselves. The
// pool keeps the threads that have run a body, parked, for the next.
// Parked threads are never ended: the pool lives as long as the process.
#ifndef TREETHREADPOOL_H
#define TREETHREADPOOL_H

#include <functional>

namespace TreeThreadPool {

// Runs body on a parked thread, or on a new one when none is parked. The
// body's thread-local state is its own to set up (TreeThread does).
void run(std::function<void()> body);

// Threads the pool has made so far, and of those parked now.
int threadsMade();
int threadsParked();

} // namespace TreeThreadPool

#endif
