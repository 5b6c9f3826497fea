// Tells ThreadSanitizer about the hand-overs that Qt's own, uninstrumented
// code carries out: QMutex's contended paths and the wait inside
// QWaitCondition, and a queued call posted from a tree thread to the GUI
// thread. Without these the sanitizer cannot see that a QMutex orders two
// threads and reports races on data that the mutex does protect. In other
// builds every call here is empty.
//
// Use: tsanAcquire(&mutex) right after every lock and after a wait returns,
// tsanRelease(&mutex) right before every unlock and before a wait; for a
// queued call, tsanRelease(object) before posting and tsanAcquire(object)
// when it runs.
#ifndef TSANANNOTATIONS_H
#define TSANANNOTATIONS_H

#include <QDeadlineTimer>
#include <QMutex>
#include <QWaitCondition>

#ifdef BOUGH_TSAN
extern "C" void __tsan_acquire(void *address);
extern "C" void __tsan_release(void *address);
#endif

inline void tsanAcquire(const void *address)
{
#ifdef BOUGH_TSAN
    __tsan_acquire(const_cast<void *>(address));
#else
    Q_UNUSED(address);
#endif
}

inline void tsanRelease(const void *address)
{
#ifdef BOUGH_TSAN
    __tsan_release(const_cast<void *>(address));
#else
    Q_UNUSED(address);
#endif
}

// A QMutexLocker that reports the lock and the unlock.
class AnnotatedLocker
{
public:
    explicit AnnotatedLocker(QMutex *mutex)
        : m_mutex(mutex)
    {
        m_mutex->lock();
        tsanAcquire(m_mutex);
    }
    ~AnnotatedLocker()
    {
        tsanRelease(m_mutex);
        m_mutex->unlock();
    }
    AnnotatedLocker(const AnnotatedLocker &) = delete;
    AnnotatedLocker &operator=(const AnnotatedLocker &) = delete;

    // Waits on condition, releasing the mutex for the wait; false on time-out.
    bool wait(QWaitCondition *condition, QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever))
    {
        tsanRelease(m_mutex);
        const bool woken = condition->wait(m_mutex, deadline);
        tsanAcquire(m_mutex);
        return woken;
    }

private:
    QMutex *m_mutex;
};

#endif
