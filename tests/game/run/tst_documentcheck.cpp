// Checking a behaviour-tree document before a game, and writing its trees as
// DOT: a line per problem with its line and severity, the exit codes, the
// shipped document, and DOT that Graphviz reads.
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "btglobal.h"
#include "chaselog.h"
#include "documentcheck.h"

namespace {

// A document whose line 2 opens the node types and whose first tree (uid
// 10, the player's) starts on line 6; body is the content of that tree,
// from line 7 on; more holds further trees.
QByteArray document(const QString &body, const QString &more = QString(), const QString &types = QString())
{
    return QStringLiteral("<data name=\"check\">\n"
                          "  <nodetypes>\n"
                          "    <!-- the node types the trees use -->\n%1"
                          "  </nodetypes>\n"
                          "  <behaviortrees>\n"
                          "    <behaviortree uid=\"10\" name=\"player\">\n%2"
                          "    </behaviortree>\n%3"
                          "  </behaviortrees>\n"
                          "</data>\n")
        .arg(types.isEmpty() ? QString() : types + u'\n', body.isEmpty() ? QString() : body + u'\n', more)
        .toUtf8();
}

// What one check gave: its verdict and the lines it wrote, blank ones dropped, so that a check
// without problems has an empty list.
struct Checked
{
    DocumentCheck::Result result;
    QStringList lines;
};

Checked check(const QString &fileName)
{
    QString text;
    QTextStream out(&text);
    // A text stream over a string appends to it directly, so text is complete as soon as the call
    // returns, with no flush.
    const DocumentCheck::Result result = DocumentCheck::check(fileName, out);
    return {result, text.split(u'\n', Qt::SkipEmptyParts)};
}

} // namespace

// Each test that needs a file of its own writes it to its own temporary folder, and the shipped
// document is only read, so the tests do not depend on one another's order.
class tst_DocumentCheck : public QObject
{
    Q_OBJECT
private slots:
    void problems_data();
    void problems();
    void shippedDocument();
    void unreadableFile_data();
    void unreadableFile();
    void writesNoDebugLines();
    void dumpTrees();
    void dumpTreesOfUnreadableFiles();
};

void tst_DocumentCheck::problems_data()
{
    QTest::addColumn<QByteArray>("text");
    // Each a regular expression after "FILE:", one per line written.
    QTest::addColumn<QStringList>("expected");
    // The verdict is held as an int: the rows cast the enumerator, and problems() casts what the
    // check returned.
    QTest::addColumn<int>("result");

    QTest::newRow("clean") << document("      <node nodetype=\"[sequence]\" name=\"empty\"/>") << QStringList{}
                           << int(DocumentCheck::NoError);
    QTest::newRow("not XML") << QByteArray("<data>\n  <nodetypes>\n</data>\n")
                             << QStringList{"3: error: behavior tree document is not well-formed XML: .*"}
                             << int(DocumentCheck::ErrorFound);
    QTest::newRow("unknown node type")
        << document("      <node nodetype=\"[sequence]\" name=\"a\"/>\n      <node nodetype=\"noSuchType\" name=\"b\"/>")
        << QStringList{"8: error: unknown node type \"noSuchType\" in .*"} << int(DocumentCheck::ErrorFound);
    QTest::newRow("reference to no tree")
        << document("      <node nodetype=\"[reference]\"><property name=\"reference\" value=\"99\"/></node>")
        << QStringList{"7: error: reference to undefined tree 99 in .*"} << int(DocumentCheck::ErrorFound);
    // The line reported is that of the property, 8, not of its node, 7. A warning alone leaves the
    // verdict at NoError. The brackets are escaped because the expected text is a pattern.
    QTest::newRow("parameter the node type does not declare")
        << document("      <node nodetype=\"[sequence]\" name=\"a\">\n"
                    "        <property name=\"speed\" value=\"3\"/>\n"
                    "      </node>")
        << QStringList{"8: warning: node type \"\\[sequence\\]\" declares no parameter \"speed\", in .*"}
        << int(DocumentCheck::NoError);
    QTest::newRow("tree no figure runs")
        << document("", "    <behaviortree uid=\"4\" name=\"spare\">\n    </behaviortree>\n")
        << QStringList{"8: warning: tree 4 \"spare\" is run by no figure and referenced by no tree"}
        << int(DocumentCheck::NoError);
    QTest::newRow("referenced tree")
        << document("      <node nodetype=\"[reference]\"><property name=\"reference\" value=\"4\"/></node>",
                    "    <behaviortree uid=\"4\" name=\"spare\">\n    </behaviortree>\n")
        << QStringList{} << int(DocumentCheck::NoError);
    QTest::newRow("node type never used")
        << document("", QString(), "    <nodetype classname=\"goUpNode\" name=\"up\" category=\"action\"/>")
        << QStringList{"4: warning: node type \"goUpNode\" is declared but no tree uses it"}
        << int(DocumentCheck::NoError);
    QTest::newRow("in the order of their lines")
        << document("      <node nodetype=\"noSuchType\"/>",
                    "    <behaviortree uid=\"4\" name=\"spare\">\n    </behaviortree>\n",
                    "    <nodetype classname=\"goUpNode\" name=\"up\" category=\"action\"/>")
        << QStringList{"4: warning: node type \"goUpNode\" .*", "8: error: unknown node type \"noSuchType\" .*",
                       "10: warning: tree 4 .*"}
        << int(DocumentCheck::ErrorFound);
}

void tst_DocumentCheck::problems()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, expected);
    QFETCH(int, result);
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("trees.xml"));
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
    // Closing writes out what is still buffered, so the check reads the whole document.
    file.close();

    const Checked checked = check(fileName);
    // The counts are compared first, since the loop below indexes the lines written by the
    // positions of the expected ones.
    QVERIFY2(checked.lines.size() == expected.size(), qPrintable(checked.lines.join(u'\n')));
    for (qsizetype i = 0; i < expected.size(); ++i) {
        // The path is escaped because its dots would match any character; the expected part stays
        // a pattern. The anchors at both ends make the whole line count.
        const QRegularExpression line(QStringLiteral("^") + QRegularExpression::escape(fileName) + u':'
                                      + expected.at(i) + u'$');
        QVERIFY2(line.match(checked.lines.at(i)).hasMatch(), qPrintable(checked.lines.at(i)));
    }
    QCOMPARE(int(checked.result), result);
}

void tst_DocumentCheck::shippedDocument()
{
    const QString fileName = QStringLiteral(QT_TESTCASE_SOURCEDIR "/../test.osbt.xml");
    const Checked checked = check(fileName);
    // Warnings are allowed in the shipped document, errors are not; a failure prints every line
    // the check wrote.
    QVERIFY2(checked.result == DocumentCheck::NoError, qPrintable(checked.lines.join(u'\n')));
    for (const QString &line : checked.lines)
        QVERIFY2(!line.contains(QLatin1String(": error: ")), qPrintable(line));
}

void tst_DocumentCheck::unreadableFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("missing") << "missing.xml";
    // The temporary folder itself: it exists, but cannot be read as a file.
    QTest::newRow("a directory") << ".";
}

void tst_DocumentCheck::unreadableFile()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    const QString fileName = dir.filePath(name);
    const Checked checked = check(fileName);
    QCOMPARE(checked.result, DocumentCheck::Unreadable);
    QCOMPARE(checked.lines.size(), 1);
    QVERIFY2(checked.lines.first().startsWith(fileName + QStringLiteral(": error: cannot read the document: ")),
             qPrintable(checked.lines.first()));
}

// The problems are the check's lines; the reader's own debug lines are
// held back while it reads, and come back after.
void tst_DocumentCheck::writesNoDebugLines()
{
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("trees.xml"));
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(document("      <node nodetype=\"noSuchType\"/>"));
    file.close();
    // From here to the end of the function, a warning message with any text fails the test.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    QVERIFY(check(fileName).result == DocumentCheck::ErrorFound);
    // An announced message that never arrives fails the test, so this and the next one prove that
    // both logging categories write again after the check.
    QTest::ignoreMessage(QtDebugMsg, "after the check");
    qCDebug(lcBough) << "after the check";
    QTest::ignoreMessage(QtDebugMsg, "the game's after the check");
    qCDebug(lcChase) << "the game's after the check";
}

void tst_DocumentCheck::dumpTrees()
{
    QTemporaryDir dir;
    const QString fileName = QStringLiteral(QT_TESTCASE_SOURCEDIR "/../test.osbt.xml");
    QString text;
    QString errors;
    QTextStream out(&text);
    QTextStream errorStream(&errors);
    QCOMPARE(DocumentCheck::dumpTrees(fileName, QStringLiteral("-"), out, errorStream), DocumentCheck::NoError);
    QVERIFY(errors.isEmpty());
    QVERIFY(text.startsWith(QLatin1String("digraph trees {")));
    // One cluster per tree; the number has to follow the shipped document when trees are added to
    // it or removed.
    QCOMPARE(text.count(QStringLiteral("subgraph cluster_")), 3);

    const QString dotFile = dir.filePath(QStringLiteral("trees.dot"));
    QString none;
    QTextStream unused(&none);
    // With a file name in place of "-" the trees go to the file and the output stream stays empty;
    // the file must hold the same text as the stream did.
    QCOMPARE(DocumentCheck::dumpTrees(fileName, dotFile, unused, errorStream), DocumentCheck::NoError);
    QVERIFY(none.isEmpty());
    QFile written(dotFile);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(written.readAll()), text);

    QProcess dot;
    dot.start(QStringLiteral("dot"), {QStringLiteral("-Tsvg"), dotFile});
    QVERIFY2(dot.waitForStarted(30000), "dot could not be started: install graphviz");
    QVERIFY2(dot.waitForFinished(60000), "dot did not finish within a minute");
    QCOMPARE(dot.exitCode(), 0);
    // Graphviz can print warnings and still exit with 0, so its standard error must be empty too.
    QCOMPARE(dot.readAllStandardError(), QByteArray());
    QVERIFY(dot.readAllStandardOutput().contains("<title>cluster_7</title>"));
}

void tst_DocumentCheck::dumpTreesOfUnreadableFiles()
{
    QTemporaryDir dir;
    QString text;
    QString errors;
    QTextStream out(&text);
    QTextStream errorStream(&errors);
    QCOMPARE(DocumentCheck::dumpTrees(dir.filePath(QStringLiteral("missing.xml")), QStringLiteral("-"), out, errorStream),
             DocumentCheck::Unreadable);
    QVERIFY(text.isEmpty());
    QVERIFY(errors.contains(QLatin1String(": error: cannot read the document: ")));

    // The stream keeps appending to the same string, so the earlier message has to go before
    // startsWith can look at the next one.
    errors.clear();
    const QString fileName = QStringLiteral(QT_TESTCASE_SOURCEDIR "/../test.osbt.xml");
    const QString nowhere = dir.filePath(QStringLiteral("no/such/folder/trees.dot"));
    // The document is readable here and the target is not writable, as its folders do not exist;
    // the verdict is the same Unreadable, and the message names the target instead of the
    // document.
    QCOMPARE(DocumentCheck::dumpTrees(fileName, nowhere, out, errorStream), DocumentCheck::Unreadable);
    QVERIFY2(errors.startsWith(nowhere + QStringLiteral(": error: cannot write the trees: ")), qPrintable(errors));

    // A document with an error: the trees it has, and its errors.
    const QString broken = dir.filePath(QStringLiteral("broken.xml"));
    QFile file(broken);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(document("      <node nodetype=\"noSuchType\"/>"));
    file.close();
    errors.clear();
    QCOMPARE(DocumentCheck::dumpTrees(broken, QStringLiteral("-"), out, errorStream), DocumentCheck::ErrorFound);
    QVERIFY2(errors.startsWith(broken + QStringLiteral(":7: error: unknown node type")), qPrintable(errors));
    QVERIFY(text.contains(QLatin1String("cluster_10")));
}

// Runs with a core application only, so the test needs no display.
QTEST_GUILESS_MAIN(tst_DocumentCheck)
#include "tst_documentcheck.moc"
