/*
 * Bodies queue under one mutex and are taken in order by detached threads. run() wakes a parked
 * thread or makes another; serve() runs each body unlocked, then parks again, so the number of
 * threads never shrinks.
 */
#include "treethreadpool.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {

class Pool
{
public:
    void run(std::function<void()> body)
    {
        std::unique_lock<std::mutex> lock(mutex);
        bodies.push_back(std::move(body));
        // A woken thread counts as parked until it takes its body, so bodies queued earlier are
        // set against parked: with 1 parked and 1 already waiting, 1 > 1 fails and a thread is
        // made.
        if (parked > int(bodies.size()) - 1) {
            lock.unlock();
            bodyQueued.notify_one();
            return;
        }
        ++made;
        lock.unlock();
        std::thread([this] { serve(); }).detach();
    }

    int threadsMade()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return made;
    }

    int threadsParked()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return parked;
    }

private:
    void serve()
    {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            ++parked;
            bodyQueued.wait(lock, [this] { return !bodies.empty(); });
            --parked;
            std::function<void()> body = std::move(bodies.front());
            bodies.pop_front();
            lock.unlock();
            body();
            // Destroys the captures before the lock is retaken; a destructor calling run() would
            // otherwise deadlock.
            body = nullptr;
            lock.lock();
        }
    }

    std::mutex mutex;
    std::condition_variable bodyQueued;
    std::deque<std::function<void()>> bodies;
    int parked = 0;
    int made = 0;
};

// Never destroyed: parked threads wait on it until the process ends.
Pool &pool()
{
    static Pool *const instance = new Pool;
    return *instance;
}

} // namespace

void TreeThreadPool::run(std::function<void()> body)
{
    pool().run(std::move(body));
}

int TreeThreadPool::threadsMade()
{
    return pool().threadsMade();
}

int TreeThreadPool::threadsParked()
{
    return pool().threadsParked();
}
