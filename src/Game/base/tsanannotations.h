// Tells ThreadSanitizer about the hand-overs that Qt's own, uninstrumented
// code carries out: QMutex's contended paths, the unlock and relock inside
// QWaitCondition::wait(), and a queued call posted from a tree thread to the
// GUI thread. Without these the sanitizer cannot see that a QMutex orders
// two threads (and, since QWaitCondition gives the mutex up out of its
// sight, takes a waiting thread for its holder). In other builds every call
// here is empty.
//
// Use: tsanAcquire(&mutex) right after every lock, tsanRelease(&mutex) right
// before every unlock, and wait through tsanWait() or AnnotatedLocker; for
// a queued call, tsanRelease(object) before posting and tsanAcquire(object)
// when it runs.
#ifndef TSANANNOTATIONS_H
#define TSANANNOTATIONS_H

#include <QDeadlineTimer>
#include <QMutex>
#include <QWaitCondition>

#ifdef BOUGH_TSAN
#include <sanitizer/tsan_interface.h>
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

// Waits on condition with mutex held by the caller, telling the sanitizer
// that the mutex is given up for the wait and taken back after it; false
// on time-out.
inline bool tsanWait(QWaitCondition *condition, QMutex *mutex,
                     QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever))
{
    tsanRelease(mutex);
#ifdef BOUGH_TSAN
    __tsan_mutex_pre_unlock(mutex, 0);
    __tsan_mutex_post_unlock(mutex, 0);
#endif
    const bool woken = condition->wait(mutex, deadline);
#ifdef BOUGH_TSAN
    __tsan_mutex_pre_lock(mutex, 0);
    __tsan_mutex_post_lock(mutex, 0, 0);
#endif
    tsanAcquire(mutex);
    return woken;
}

#ifdef BOUGH_TSAN
extern "C" void AnnotateIgnoreReadsBegin(const char *file, int line);
extern "C" void AnnotateIgnoreReadsEnd(const char *file, int line);
extern "C" void AnnotateIgnoreWritesBegin(const char *file, int line);
extern "C" void AnnotateIgnoreWritesEnd(const char *file, int line);
#endif

// While the sanitizer ignores this thread's memory accesses, between a
// begin and its end; see TsanQueuedPost.
inline void tsanIgnoreBegin()
{
#ifdef BOUGH_TSAN
    AnnotateIgnoreReadsBegin(__FILE__, __LINE__);
    AnnotateIgnoreWritesBegin(__FILE__, __LINE__);
#endif
}

inline void tsanIgnoreEnd()
{
#ifdef BOUGH_TSAN
    AnnotateIgnoreWritesEnd(__FILE__, __LINE__);
    AnnotateIgnoreReadsEnd(__FILE__, __LINE__);
#endif
}

// Put around a queued call posted from a tree thread (an emit to a figure,
// QMetaObject::invokeMethod): while it lives the sanitizer ignores this
// thread's memory accesses. Qt allocates the call's event and appends it to
// the GUI thread's queue under a lock of its own, out of the sanitizer's
// sight, and the GUI thread delivers and deletes it; without this, two tree
// threads posting at once, or the delivery, look like races. Nothing of the
// project runs inside: the connections are queued. What the call hands over
// is ordered as the header says above (a mutex, tsanRelease/tsanAcquire).
class TsanQueuedPost
{
public:
    TsanQueuedPost() { tsanIgnoreBegin(); }
    ~TsanQueuedPost() { tsanIgnoreEnd(); }
    TsanQueuedPost(const TsanQueuedPost &) = delete;
    TsanQueuedPost &operator=(const TsanQueuedPost &) = delete;
};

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
        return tsanWait(condition, m_mutex, deadline);
    }

private:
    QMutex *m_mutex;
};

#endif
