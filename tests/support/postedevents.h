// For a test that asserts that nothing more happens after an event (no
// second game, no further step): it lets what is already on its way
// arrive, without waiting on the clock. Every event posted to the GUI
// thread so far (a queued signal of a thread that has ended, a zero timer)
// is delivered before a marker posted after them.
#ifndef POSTEDEVENTS_H
#define POSTEDEVENTS_H

#include <QCoreApplication>
#include <QMetaObject>
#include <QTest>

// False when the marker did not arrive within timeoutMs.
inline bool deliverPostedEvents(int timeoutMs = 10000)
{
    bool arrived = false;
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&arrived] { arrived = true; }, Qt::QueuedConnection);
    return QTest::qWaitFor([&arrived] { return arrived; }, timeoutMs);
}

// Runs the event loop passes times without blocking: a zero-interval timer
// that runs fires in every pass, whatever the machine's speed.
inline void passEventLoop(int passes = 50)
{
    for (int pass = 0; pass < passes; ++pass)
        QCoreApplication::processEvents();
}

#endif
