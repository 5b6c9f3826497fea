// The behaviour-tree document being read in this thread: its text, so that a
// debug line about an element can name the line its writer put the "<" on,
// and the list that collects the reading problems for the brain.
//
// The XML reader records the position where an element's start tag ends,
// which for a tag spread over several lines is not the line it starts on.
// The brain makes its text current for the length of its read; the
// factory's reading operations report through here, and outside a brain's
// read they still write their debug lines.
// Internal to the library: not installed.
#ifndef BTDOCUMENTREADING_H
#define BTDOCUMENTREADING_H

#include <QDomNode>
#include <QList>
#include <QString>
#include <vector>

#include "btreadingproblem.h"

class btDocumentReading
{
public:
    // Makes text the document being read in this thread until destruction;
    // the problems reported meanwhile are appended to problems.
    btDocumentReading(const QString &text, QList<btReadingProblem> *problems);
    ~btDocumentReading();
    btDocumentReading(const btDocumentReading &) = delete;
    btDocumentReading &operator=(const btDocumentReading &) = delete;

    // The line on which node's start tag begins in the current document; the
    // reader's own figure when no document is current.
    static int lineOf(const QDomNode &node);
    // "<tag> at line N".
    static QString placeOf(const QDomNode &node);

    // Writes the debug line before + "<tag> at line N" + after and files the
    // problem (severity, N, before + "<tag>" + after).
    static void report(btReadingProblem::Severity severity, const QDomNode &element, const QString &before,
                       const QString &after);
    // For a problem of the text as a whole: writes debugLine and files the
    // problem (severity, line, message).
    static void report(btReadingProblem::Severity severity, int line, const QString &debugLine,
                       const QString &message);

private:
    int startLine(int line, int column);

    const QString &m_text;
    QList<btReadingProblem> *m_problems;
    // Offset of the first character of each line; built at the first
    // question.
    std::vector<qsizetype> m_lineStarts;
    btDocumentReading *m_previous;
};

#endif
