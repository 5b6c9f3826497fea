#include "documentcheck.h"

#include "runcounts.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <algorithm>
#include <memory>

#include "btbrain.h"
#include "btdotexport.h"
#include "btglobal.h"
#include "chaselog.h"
#include "documentfile.h"
#include "game.h"
#include "wholefile.h"

namespace {

// Holds back the lines of the bough and chase categories while it lives
// (into held, or nowhere), and hands every other line to the handler
// before it: the reader's problems are written as check lines instead, and
// what the game's node types say as they are built is no problem of the
// document. Made while no tree runs.
class QuietReader
{
public:
    explicit QuietReader(QList<CheckedDocument::HeldLine> *held)
    {
        heldLines = held;
        previous = qInstallMessageHandler(&QuietReader::handle);
    }
    ~QuietReader()
    {
        qInstallMessageHandler(previous);
        heldLines = nullptr;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        const bool bough = context.category && qstrcmp(context.category, lcBough().categoryName()) == 0;
        if (bough || (context.category && qstrcmp(context.category, lcChase().categoryName()) == 0)) {
            if (heldLines)
                heldLines->append({bough, type, message});
            return;
        }
        if (previous)
            previous(type, context, message);
    }
    static inline QtMessageHandler previous = nullptr;
    static inline QList<CheckedDocument::HeldLine> *heldLines = nullptr;
};

// The document's text as a game reads it, or a null string with the reason
// in why (a missing file, a pipe, a file too large).
QString readText(const QString &fileName, QString *why)
{
    DocumentFile::Result document = DocumentFile::read(fileName);
    if (document.outcome != DocumentFile::Outcome::Read) {
        *why = document.reason;
        return QString();
    }
    return document.text.isNull() ? QStringLiteral("") : document.text;
}

} // namespace

std::unique_ptr<btBrain> DocumentCheck::readQuietly(const QString &text, QList<CheckedDocument::HeldLine> *held)
{
    QuietReader quiet(held);
    return std::make_unique<btBrain>(text);
}

QList<btReadingProblem> DocumentCheck::problemsOf(const btBrain &brain)
{
    return problemsOf(brain, Game::figureTreeUids());
}

QList<btReadingProblem> DocumentCheck::problemsOf(const btBrain &brain, const QList<int> &figureTrees)
{
    QList<btReadingProblem> problems = brain.readingProblems();
    for (const btTreeDeclaration &tree : brain.treeDeclarations()) {
        if (!tree.referenced && !figureTrees.contains(tree.uid)) {
            problems.append({btReadingProblem::Warning, tree.line,
                             QStringLiteral("tree %1 \"%2\" is run by no figure and referenced by no tree")
                                 .arg(tree.uid)
                                 .arg(tree.name)});
        }
    }
    for (const btNodeTypeDeclaration &type : brain.nodeTypeDeclarations()) {
        if (!type.used) {
            problems.append({btReadingProblem::Warning, type.line,
                             QStringLiteral("node type \"%1\" is declared but no tree uses it").arg(type.key)});
        }
    }
    std::stable_sort(problems.begin(), problems.end(),
                     [](const btReadingProblem &a, const btReadingProblem &b) { return a.line < b.line; });
    return problems;
}

namespace {

DocumentCheck::Result report(const QList<btReadingProblem> &problems, const QString &fileName, QTextStream &out)
{
    bool error = false;
    for (const btReadingProblem &problem : problems) {
        out << problem.format(fileName) << '\n';
        error = error || problem.severity == btReadingProblem::Error;
    }
    out.flush();
    return error ? DocumentCheck::ErrorFound : DocumentCheck::NoError;
}

void unreadable(const QString &fileName, const QString &why, QTextStream &out)
{
    out << fileName << ": error: cannot read the document: " << why << '\n';
    out.flush();
}

} // namespace

DocumentCheck::Result DocumentCheck::check(const QString &fileName, QTextStream &out)
{
    QString why;
    const QString text = readText(fileName, &why);
    if (text.isNull()) {
        unreadable(fileName, why, out);
        return Unreadable;
    }
    const std::unique_ptr<btBrain> brain = readQuietly(text);
    return report(problemsOf(*brain), fileName, out);
}

namespace {

// An empty string, or why text did not reach out's device whole.
QString writeToStream(QTextStream &out, const QString &text)
{
    out << text;
    out.flush();
    if (out.status() == QTextStream::Ok)
        return {};
    return out.device() && out.device()->errorString() != QLatin1String("Unknown error") ? out.device()->errorString()
                                                                                           : QStringLiteral("write error");
}

// An empty string, or why bytes could not be written to fileName. A new or
// regular file is written whole or not at all (WholeFile); anything else
// that exists there (a device such as /dev/full, a FIFO) is written as it
// is: a file put in its place would replace the device itself.
QString writeToFile(const QString &fileName, const QByteArray &bytes)
{
    const QFileInfo target(fileName);
    if (target.exists() && !target.isFile() && !target.isDir()) {
        QFile file(fileName);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
            return file.errorString();
        file.close();
        return file.error() == QFileDevice::NoError ? QString() : file.errorString();
    }
    return WholeFile::write(fileName, bytes);
}

} // namespace

DocumentCheck::Result DocumentCheck::dumpTrees(const QString &fileName, const QString &outputName, QTextStream &out,
                                               QTextStream &errors, const QString &countsFile)
{
    QString why;
    const QString text = readText(fileName, &why);
    if (text.isNull()) {
        unreadable(fileName, why, errors);
        return Unreadable;
    }
    const std::unique_ptr<btBrain> brain = readQuietly(text);
    QList<btReadingProblem> problems = brain->readingProblems();
    problems.removeIf([](const btReadingProblem &problem) { return problem.severity != btReadingProblem::Error; });
    const Result read = report(problems, fileName, errors);

    QHash<const btNode *, btDotCounts> counts;
    if (!countsFile.isEmpty()) {
        const QString problem = RunCounts::read(countsFile, brain.get(), &counts);
        if (!problem.isEmpty()) {
            errors << "chase: --counts \"" << countsFile << "\": " << problem << '\n';
            errors.flush();
            return Unreadable;
        }
    }
    const QString dot = countsFile.isEmpty() ? btTreesAsDot(brain.get()) : btTreesAsDot(brain.get(), counts);
    const QString problem = outputName == QLatin1String("-") ? writeToStream(out, dot) : writeToFile(outputName, dot.toUtf8());
    if (!problem.isEmpty()) {
        errors << outputName << ": error: cannot write the trees: " << problem << '\n';
        errors.flush();
        return Unreadable;
    }
    return read;
}
