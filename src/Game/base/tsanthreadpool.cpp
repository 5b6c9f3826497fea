// ThreadSanitizer builds only. Qt Gui hands parts of large fills and image
// conversions to Qt's global thread pool (every paint of the window, every
// screenshot). The pool's threads keep their bookkeeping (the task queue,
// the list of idle threads) under a QMutex that the sanitizer cannot see, so
// two pool threads look as if they raced on it. With one pool thread there
// is nobody to race with; the hand-over between the GUI thread and that one
// thread is covered by tests/tsan.supp. The project itself uses no pool.
#ifdef BOUGH_TSAN

#include <QThreadPool>

namespace {

const bool onePoolThread = [] {
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    return true;
}();

} // namespace

#endif
