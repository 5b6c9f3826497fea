// Captures the debug lines of one logging category ("bough" or "chase"),
// from every thread, in order, while it lives (one capture at a time).
//
// PassOn::Yes hands every message on to the handler installed before it,
// so QTest::ignoreMessage keeps working alongside. PassOn::No keeps debug
// messages of every category to itself (warnings still go on): for tests
// in which many threads write at once, or a tree writes hundreds of
// thousands of lines. keep, when not empty, keeps only the lines that start
// with one of its prefixes.
#ifndef DEBUGLINES_H
#define DEBUGLINES_H

#include <QStringList>
#include <QtGlobal>
#include <mutex>

class DebugLines
{
public:
    enum class PassOn { Yes, No };

    explicit DebugLines(const char *category = "bough", PassOn passOn = PassOn::Yes,
                        const QStringList &keep = {});
    ~DebugLines();
    DebugLines(const DebugLines &) = delete;
    DebugLines &operator=(const DebugLines &) = delete;

    QStringList lines() const;
    // The lines that start with prefix, and how many there are.
    QStringList starting(const QString &prefix) const;
    int count(const QString &prefix) const;
    // How many lines are exactly line.
    int exactly(const QString &line) const;
    void clear();

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &message);
    bool kept(const QString &message) const;

    const QByteArray m_category;
    const PassOn m_passOn;
    const QStringList m_keep;
    QtMessageHandler m_previous = nullptr;
    mutable std::mutex m_lock;
    QStringList m_lines;
};

#endif
