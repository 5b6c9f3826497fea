// Where an element stands in the document text as its writer wrote it.
// The XML reader records the position where an element's start tag ends,
// which for a tag spread over several lines is not the line it starts on;
// the brain makes the text being read current for its thread so that every
// debug line about an element can name the line of its "<".
// Internal to the library: not installed.
#ifndef BTDOCUMENTLINES_H
#define BTDOCUMENTLINES_H

#include <QDomNode>
#include <QString>
#include <vector>

class btDocumentLines
{
public:
    // Makes text the document being read in this thread until destruction.
    explicit btDocumentLines(const QString &text);
    ~btDocumentLines();
    btDocumentLines(const btDocumentLines &) = delete;
    btDocumentLines &operator=(const btDocumentLines &) = delete;

    // The line on which node's start tag begins in the current document; the
    // reader's own figure when no document is current.
    static int lineOf(const QDomNode &node);
    // "<tag> at line N".
    static QString placeOf(const QDomNode &node);

private:
    int startLine(int line, int column);

    const QString &m_text;
    // Offset of the first character of each line; built at the first
    // question, since a sound document never asks one.
    std::vector<qsizetype> m_lineStarts;
    btDocumentLines *m_previous;
};

#endif
