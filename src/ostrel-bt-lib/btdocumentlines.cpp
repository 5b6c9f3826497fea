#include "btdocumentlines.h"

namespace {
thread_local btDocumentLines *current = nullptr;
}

btDocumentLines::btDocumentLines(const QString &text)
    : m_text(text), m_previous(current)
{
    current = this;
}

btDocumentLines::~btDocumentLines()
{
    current = m_previous;
}

int btDocumentLines::lineOf(const QDomNode &node)
{
    const int line = node.lineNumber();
    if (!current || line < 1)
        return line;
    return current->startLine(line, node.columnNumber());
}

QString btDocumentLines::placeOf(const QDomNode &node)
{
    return QStringLiteral("<%1> at line %2").arg(node.nodeName()).arg(lineOf(node));
}

int btDocumentLines::startLine(int line, int column)
{
    const qsizetype size = m_text.size();
    if (m_lineStarts.empty()) {
        // Line breaks as the XML reader counts them: "\n", "\r\n" and a lone "\r".
        m_lineStarts.push_back(0);
        for (qsizetype i = 0; i < size; ++i) {
            const QChar c = m_text.at(i);
            if (c == QLatin1Char('\n') || (c == QLatin1Char('\r') && (i + 1 == size || m_text.at(i + 1) != QLatin1Char('\n'))))
                m_lineStarts.push_back(i + 1);
        }
    }
    if (line > int(m_lineStarts.size()))
        return line;

    // The reader stands just past the start tag's ">"; a "<" cannot occur
    // inside a tag, so the nearest one before that is where the tag begins.
    qsizetype offset = qMin(m_lineStarts[line - 1] + qMax(column - 1, 0), size - 1);
    while (offset > 0 && m_text.at(offset) != QLatin1Char('<'))
        --offset;
    int first = line;
    while (first > 1 && m_lineStarts[first - 1] > offset)
        --first;
    return first;
}
