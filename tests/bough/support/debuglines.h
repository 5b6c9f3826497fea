// Captures the library's debug lines (category "bough") in order while it
// lives (one capture at a time), and passes every message on to the handler
// installed before it, so QTest::ignoreMessage keeps working alongside it.
#ifndef DEBUGLINES_H
#define DEBUGLINES_H

#include <QStringList>
#include <QtGlobal>

class DebugLines
{
public:
    DebugLines();
    ~DebugLines();
    DebugLines(const DebugLines &) = delete;
    DebugLines &operator=(const DebugLines &) = delete;

    QStringList lines;

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &message);
    QtMessageHandler m_previous;
};

#endif
