/*
 * Captures debug messages by standing in as Qt's message handler while an object lives. Qt takes a
 * plain function there, so the static handler reaches the living capture through active and
 * appends matching messages to m_lines under m_lock. The query methods work on a copy made under
 * the same lock.
 */
#include "debuglines.h"

#include <cstring>

namespace {
DebugLines *active = nullptr;
}

DebugLines::DebugLines(const char *category, PassOn passOn, const QStringList &keep)
    : m_category(category)
    , m_passOn(passOn)
    , m_keep(keep)
{
    // Set before the handler is installed, so the first message to arrive already finds its
    // capture.
    active = this;
    m_previous = qInstallMessageHandler(&DebugLines::handler);
}

DebugLines::~DebugLines()
{
    // The earlier handler returns before active is cleared; the other way round, a message in
    // between would be dropped by handler()'s null check.
    qInstallMessageHandler(m_previous);
    active = nullptr;
}

QStringList DebugLines::lines() const
{
    // A list of its own, not one sharing m_lines' array: a caller that
    // detaches a shared copy would read that array while a tree thread
    // appends to it.
    std::lock_guard<std::mutex> locker(m_lock);
    QStringList copy;
    copy.reserve(m_lines.size());
    for (const QString &line : m_lines)
        copy.append(line);
    return copy;
}

QStringList DebugLines::starting(const QString &prefix) const
{
    QStringList found;
    const QStringList all = lines();
    for (const QString &line : all) {
        if (line.startsWith(prefix))
            found << line;
    }
    return found;
}

int DebugLines::count(const QString &prefix) const
{
    return int(starting(prefix).size());
}

int DebugLines::exactly(const QString &line) const
{
    return int(lines().count(line));
}

void DebugLines::clear()
{
    std::lock_guard<std::mutex> locker(m_lock);
    m_lines.clear();
}

bool DebugLines::kept(const QString &message) const
{
    if (m_keep.isEmpty())
        return true;
    for (const QString &prefix : m_keep) {
        if (message.startsWith(prefix))
            return true;
    }
    return false;
}

void DebugLines::handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    DebugLines *self = active;
    if (!self)
        return;
    const bool debug = type == QtDebugMsg;
    // The QByteArray comparison is by text, not by pointer, and a null category is ruled out
    // first.
    if (debug && context.category && self->m_category == context.category && self->kept(message)) {
        std::lock_guard<std::mutex> locker(self->m_lock);
        self->m_lines.append(message);
    }
    if (debug && self->m_passOn == PassOn::No)
        return;
    // m_lock is released by now, so other threads can store lines while the earlier handler works.
    if (self->m_previous)
        self->m_previous(type, context, message);
}
