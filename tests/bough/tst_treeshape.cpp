// Walking a tree's shape and writing a brain's trees as DOT: the order and
// the links of the walk, a shared tree met twice, boundaries, and DOT that
// Graphviz reads.
#include <QLoggingCategory>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include "btbrain.h"
#include "btdotexport.h"
#include "btnode.h"
#include "bttreeshape.h"
#include "recordingnode.h"

class tst_TreeShape : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void walk();
    void walkWithBoundaries();
    void walkOfNothing();
    void dotDrawsASharedTreeOnce();
    void graphvizReadsTheDot_data();
    void graphvizReadsTheDot();
};

namespace {

// Tree 1 refers to tree 2 twice, tree 3 once.
const char document[] = R"(<data name="shapes">
  <nodetypes>
    <nodetype classname="recordingNode" name="recording" category="action"/>
  </nodetypes>
  <behaviortrees>
    <behaviortree uid="1" name="main">
      <node nodetype="[selector]" name="either">
        <node nodetype="recordingNode" name="first"/>
        <node nodetype="[reference]"><property name="reference" value="2"/></node>
        <node nodetype="[reference]"><property name="reference" value="2"/></node>
      </node>
    </behaviortree>
    <behaviortree uid="2" name="shared">
      <node nodetype="recordingNode" name="leaf"/>
    </behaviortree>
    <behaviortree uid="3" name="other">
      <node nodetype="[reference]"><property name="reference" value="2"/></node>
    </behaviortree>
  </behaviortrees>
</data>)";

// "name key parent depth firstMet boundary" per entry.
QStringList describe(const QList<btShapeEntry> &shape)
{
    QStringList lines;
    for (const btShapeEntry &entry : shape) {
        lines.append(QStringLiteral("%1 %2 %3 %4 %5%6")
                         .arg(entry.name, entry.typeKey)
                         .arg(entry.parent)
                         .arg(entry.depth)
                         .arg(entry.firstMet)
                         .arg(entry.boundary ? QStringLiteral(" boundary") : QString()));
    }
    return lines;
}

// Runs dot -Tsvg over text; the standard error, or "exit N" when it failed.
QString graphviz(const QString &text, QByteArray *svg)
{
    QProcess dot;
    dot.start(QStringLiteral("dot"), {QStringLiteral("-Tsvg")});
    if (!dot.waitForStarted(30000))
        return QStringLiteral("dot could not be started: install graphviz");
    dot.write(text.toUtf8());
    dot.closeWriteChannel();
    if (!dot.waitForFinished(60000)) {
        dot.kill();
        dot.waitForFinished(5000);
        return QStringLiteral("dot did not finish within a minute");
    }
    *svg = dot.readAllStandardOutput();
    const QString errors = QString::fromUtf8(dot.readAllStandardError());
    if (dot.exitStatus() != QProcess::NormalExit || dot.exitCode() != 0)
        return QStringLiteral("exit %1: %2").arg(dot.exitCode()).arg(errors);
    return errors;
}

} // namespace

void tst_TreeShape::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("bough.debug=false"));
}

void tst_TreeShape::walk()
{
    btBrain brain(QString::fromLatin1(document));
    const QList<btShapeEntry> shape = btTreeShape(brain.getBehaviorTree(1));
    QCOMPARE(describe(shape), (QStringList{
                                  "main [sequence] -1 0 -1",
                                  "either [selector] 0 1 -1",
                                  "first recordingNode 1 2 -1",
                                  "shared [sequence] 1 2 -1",
                                  "leaf recordingNode 3 3 -1",
                                  "shared [sequence] 1 2 3",
                              }));
    QCOMPARE(shape.at(0).children, QList<int>{1});
    QCOMPARE(shape.at(1).children, (QList<int>{2, 3, 5}));
    QCOMPARE(shape.at(3).children, QList<int>{4});
    QVERIFY(shape.at(5).children.isEmpty());
    QCOMPARE(shape.at(5).node, brain.getBehaviorTree(2));
    QCOMPARE(shape.at(2).node, brain.getBehaviorTree(1)->child(0)->child(0));
}

void tst_TreeShape::walkWithBoundaries()
{
    btBrain brain(QString::fromLatin1(document));
    const QSet<const btNode *> roots{brain.getBehaviorTree(1), brain.getBehaviorTree(2), brain.getBehaviorTree(3)};
    QCOMPARE(describe(btTreeShape(brain.getBehaviorTree(3), roots)), (QStringList{
                                                                          "other [sequence] -1 0 -1",
                                                                          "shared [sequence] 0 1 -1 boundary",
                                                                      }));
    // The root walked is walked into although it is a boundary.
    QCOMPARE(btTreeShape(brain.getBehaviorTree(2), roots).size(), 2);
}

void tst_TreeShape::walkOfNothing()
{
    QVERIFY(btTreeShape(nullptr).isEmpty());
    std::unique_ptr<btNode> bare(new btNode());
    bare->setName(QStringLiteral("bare"));
    QCOMPARE(describe(btTreeShape(bare.get())), QStringList{"bare  -1 0 -1"});
}

void tst_TreeShape::dotDrawsASharedTreeOnce()
{
    btBrain brain(QString::fromLatin1(document));
    const QString dot = btTreesAsDot(&brain);
    QCOMPARE(dot.count(QStringLiteral("subgraph cluster_")), 3);
    QVERIFY(dot.contains(QStringLiteral("label=\"2: shared\"")));
    // Six nodes in all: the shared tree's two once.
    const QRegularExpression declaration(QStringLiteral(R"(^    n\d+ \[label=)"), QRegularExpression::MultilineOption);
    QCOMPARE(int(dot.count(declaration)), 6);
    QCOMPARE(dot.count(QStringLiteral("label=\"leaf\\nrecordingNode\"")), 1);
    // Three references, each an edge to the one root of tree 2, after the
    // clusters.
    const QRegularExpression reference(QStringLiteral(R"(^  (n\d+) -> (n\d+) \[style=dashed\];$)"),
                                       QRegularExpression::MultilineOption);
    QStringList targets;
    for (auto match = reference.globalMatch(dot); match.hasNext();)
        targets.append(match.next().captured(2));
    QCOMPARE(targets.size(), 3);
    QCOMPARE(targets.count(targets.first()), 3);
    QVERIFY(dot.indexOf(QStringLiteral("[style=dashed]")) > dot.lastIndexOf(QStringLiteral("  }\n")));
    const QRegularExpression sharedRoot(QStringLiteral("^    %1 \\[label=\"shared\\\\n\\[sequence\\]\"\\];$").arg(targets.first()),
                                        QRegularExpression::MultilineOption);
    QVERIFY2(dot.contains(sharedRoot), qPrintable(dot));
}

void tst_TreeShape::graphvizReadsTheDot_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("shared trees") << QString::fromLatin1(document);
    QTest::newRow("quotes, backslashes and line breaks in names")
        << QStringLiteral(R"(<data><behaviortrees>
             <behaviortree uid="-4" name="say &quot;hi&quot; \ there&#10;twice">
               <node nodetype="[sequence]" name="a \&quot;quoted\&quot; \\ name"/>
             </behaviortree></behaviortrees></data>)");
    QTest::newRow("no trees") << QStringLiteral("<data/>");
}

void tst_TreeShape::graphvizReadsTheDot()
{
    QFETCH(QString, text);
    btBrain brain(text);
    const QString dot = btTreesAsDot(&brain);
    QByteArray svg;
    const QString errors = graphviz(dot, &svg);
    QVERIFY2(errors.isEmpty(), qPrintable(errors + u'\n' + dot));
    QVERIFY(svg.contains("<svg"));
    for (const int uid : brain.behaviorTreeUids())
        QVERIFY2(svg.contains(QStringLiteral("<title>cluster_%1</title>").arg(uid < 0 ? QStringLiteral("m%1").arg(-uid)
                                                                                       : QString::number(uid))
                                  .toUtf8()),
                 svg.constData());
}

QTEST_GUILESS_MAIN(tst_TreeShape)
#include "tst_treeshape.moc"
