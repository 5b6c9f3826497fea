/*
 * Ties problem reports to lines of the document that the current thread is reading. Constructing a
 * btDocumentReading makes it current and destroying it brings back the one before, so nested
 * readings must end in reverse order, and the text, held by reference, must outlive its reading.
 * The static functions go through the current object; without one, reports still write their debug
 * lines but file nothing.
 */
#include "btdocumentreading.h"

#include "btglobal.h"

namespace {
thread_local btDocumentReading *current = nullptr;
}

btDocumentReading::btDocumentReading(const QString &text, QList<btReadingProblem> *problems)
    : m_text(text), m_problems(problems), m_previous(current)
{
    current = this;
}

btDocumentReading::~btDocumentReading()
{
    current = m_previous;
}

int btDocumentReading::lineOf(const QDomNode &node)
{
    const int line = node.lineNumber();
    // A node without a known position has a number below 1, which is no index into the line table.
    if (!current || line < 1)
        return line;
    return current->startLine(line, node.columnNumber());
}

QString btDocumentReading::placeOf(const QDomNode &node)
{
    return QStringLiteral("<%1> at line %2").arg(node.nodeName()).arg(lineOf(node));
}

void btDocumentReading::report(btReadingProblem::Severity severity, const QDomNode &element, const QString &before,
                               const QString &after)
{
    const int line = lineOf(element);
    BOUGH_DEBUG() << before << "<" << element.nodeName() << "> at line " << line << after;
    if (current && current->m_problems)
        current->m_problems->append({severity, line, before + QLatin1Char('<') + element.nodeName() + QLatin1Char('>') + after});
}

void btDocumentReading::report(btReadingProblem::Severity severity, int line, const QString &debugLine,
                               const QString &message)
{
    BOUGH_DEBUG() << debugLine;
    if (current && current->m_problems)
        current->m_problems->append({severity, line, message});
}

int btDocumentReading::startLine(int line, int column)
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
    // A line beyond the table cannot be looked up, so the reader's figure goes back unchanged.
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
