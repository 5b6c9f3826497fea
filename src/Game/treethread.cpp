#include "treethread.h"

#include "tsanannotations.h"

void TreeThread::run()
{
    runTree();
    // QThread's own hand-over at the end of a thread goes through Qt's
    // uninstrumented code: tell the thread sanitizer about it.
    tsanRelease(this);
}

bool TreeThread::join(QDeadlineTimer deadline)
{
    if (!wait(deadline))
        return false;
    tsanAcquire(this);
    return true;
}
