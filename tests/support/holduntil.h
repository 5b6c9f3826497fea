// Test stubs that hold their thread until the test lets them go do so
// through holdUntil(): it gives up after a bound, so a regression that
// never lets them go fails its test (the stub returns, the checks that
// follow see it) instead of running into ctest's limit.
#ifndef HOLDUNTIL_H
#define HOLDUNTIL_H

#include <QDeadlineTimer>
#include <QThread>
#include <QtGlobal>

constexpr int stubHoldLimitMs = 20000;

// Polls released every 2 ms; false, with a warning, once limitMs passed.
template <class Released>
bool holdUntil(Released released, int limitMs = stubHoldLimitMs)
{
    const QDeadlineTimer bound(limitMs);
    while (!released()) {
        if (bound.hasExpired()) {
            qWarning("a test stub was not let go within %d ms; it gives up", limitMs);
            return false;
        }
        QThread::msleep(2);
    }
    return true;
}

#endif
