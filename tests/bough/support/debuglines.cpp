/*
 * Routes Qt messages through a static handler, which finds the living capture in a file-level
 * pointer.
 */
#include "debuglines.h"

#include <cstring>

namespace {
DebugLines *active = nullptr;
}

DebugLines::DebugLines()
{
    // Set before the handler is installed, so that the first message already finds its capture.
    active = this;
    m_previous = qInstallMessageHandler(&DebugLines::handler);
}

DebugLines::~DebugLines()
{
    qInstallMessageHandler(m_previous);
    active = nullptr;
}

void DebugLines::handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (!active)
        return;
    if (type == QtDebugMsg && context.category && std::strcmp(context.category, "bough") == 0)
        active->lines.append(message);
    if (active->m_previous)
        active->m_previous(type, context, message);
}
