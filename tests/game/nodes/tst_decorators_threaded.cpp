// The decorator node types btNotNode, btLoopNode and btDebugNode, over
// scripted children, for a controller named "mr. brack 0".
#include <QtTest>

#include "btfactory.h"
#include "btnode.h"
#include "btselectornode.h"
#include "enemy.h"
#include "nodetestkit.h"

// Runs the three decorator node types over children that record their runs, checking the returned
// result and the debug lines written. QtTest calls init() before each row, which makes a new Enemy
// and drops the old node; makeNode() then fills the shared node pointer with the root of that
// row's tree. The not and debug tests call the node directly and read the result at once. The loop
// tests go through TreeRun, because a loop may run until it is stopped from outside.
class tst_Decorators : public QObject
{
    Q_OBJECT
private slots:
    void init();

    void notInverts_data();
    void notInverts();
    void notWhenCharacterStopsThinking();
    void notWithoutChildFails();

    void loopPasses_data();
    void loopPasses();
    void loopRunsUntilStopped_data();
    void loopRunsUntilStopped();
    void loopThatAsksForNothingPausesEachPass_data();
    void loopThatAsksForNothingPausesEachPass();

    void debugSays_data();
    void debugSays();

private:
    btNode *makeNode(const QString &key, const QString &name = QString());

    // Declared before node, so when the test object is destroyed the tree goes first and the
    // controller it ran for goes last.
    QScopedPointer<Enemy> controller;
    QScopedPointer<btNode> node;
};

void tst_Decorators::init()
{
    controller.reset(new Enemy);
    // The expected "loop: " and "says" lines below contain this name, so they have to change with
    // it.
    controller->thename = "mr. brack 0";
    node.reset();
}

// The returned pointer stays owned by the member node. A second call deletes the tree made by the
// first, which is why a nested node has to come from the factory directly.
btNode *tst_Decorators::makeNode(const QString &key, const QString &name)
{
    node.reset(btFactory::instance()->newObject(key));
    Q_ASSERT(node);
    node->setName(name);
    return node.data();
}

void tst_Decorators::notInverts_data()
{
    QTest::addColumn<bool>("child");
    QTest::addColumn<bool>("result");
    QTest::newRow("child fails: succeeds") << false << true;
    QTest::newRow("child succeeds: fails") << true << false;
}

void tst_Decorators::notInverts()
{
    QFETCH(bool, child);
    QFETCH(bool, result);
    // makeNode() runs as an argument here, so node is already set when the next line uses it.
    btNode *child0 = makeRecordingNode("child", makeNode("btNotNode"), child);
    QCOMPARE(node->runBehavior(controller.data()), result);
    QCOMPARE(recordingNode::of(child0)->runs.load(), 1);
}

void tst_Decorators::notWhenCharacterStopsThinking()
{
    btNode *child = makeRecordingNode("child", makeNode("btNotNode"), false);
    // The node is entered, then the character stops: its child is refused.
    controller->stopThinking();
    // QtTest fails the test if this message never arrives, so the line also proves that the stop
    // was noticed.
    QTest::ignoreMessage(QtDebugMsg, "character requested stopping");
    // Calling run() on the type bypasses runBehavior() of the node itself, so the refusal falls on
    // the child. A refused child counts as failed and is inverted to true; the zero runs below
    // tell this apart from a child that ran and returned false.
    QCOMPARE(node->type()->run(controller.data()), true);
    QCOMPARE(recordingNode::of(child)->runs.load(), 0);
}

void tst_Decorators::notWithoutChildFails()
{
    makeNode("btNotNode", "invert");
    ChaseLines lines;
    QCOMPARE(node->runBehavior(controller.data()), false);
    QCOMPARE(lines.lines(), QStringList{"btNotNode without a child: invert"});
}

void tst_Decorators::loopPasses_data()
{
    QTest::addColumn<QVariant>("repeat");
    QTest::addColumn<QStringList>("ran");
    QTest::addColumn<QString>("repeatLine");
    // Children: A fails, B succeeds; results do not end a pass.
    QTest::newRow("repeat 2") << QVariant(2) << QStringList{"A", "B", "A", "B"} << "repeat: 2";
    QTest::newRow("repeat 1") << QVariant(1) << QStringList{"A", "B"} << "repeat: 1";
    QTest::newRow("repeat 0") << QVariant(0) << QStringList{} << "repeat: 0";
    // This QVariant holds the text "int", which converts to no number. The row expects zero
    // passes, whereas a property that was never set is expected to read as -1 in the rows of
    // loopRunsUntilStopped().
    QTest::newRow("repeat declared, left unset") << QVariant("int") << QStringList{} << "repeat: 0";
}

void tst_Decorators::loopPasses()
{
    QFETCH(QVariant, repeat);
    QFETCH(QStringList, ran);
    QFETCH(QString, repeatLine);

    makeNode("btLoopNode");
    node->type()->setProperty("repeat", repeat);
    QStringList order;
    for (const QString &name : {QStringLiteral("A"), QStringLiteral("B")}) {
        btNode *child = makeRecordingNode(name, node.data(), name == "B");
        // The name is captured by copy because the loop variable is gone by the time the child
        // runs; order is captured by reference and outlives the run.
        recordingNode::of(child)->onRun = [&order, name](btCharacter *) { order << name; };
    }
    ChaseLines lines;

    TreeRun run([&] { return node->runBehavior(controller.data()); }, [&] { controller->stopThinking(); });
    QVERIFY(run.finish());
    QCOMPARE(run.result(), false);
    QCOMPARE(order, ran);
    QCOMPARE(lines.count("repeat: "), 1);
    QVERIFY(lines.lines().contains(repeatLine));
    // One line is expected for each child run, not for each pass: repeat 2 over A and B gives
    // four. The wider count after it shows that no loop line carries another name.
    QCOMPARE(lines.count("loop: mr. brack 0"), ran.size());
    QCOMPARE(lines.count("loop: "), ran.size());
}

void tst_Decorators::loopRunsUntilStopped_data()
{
    QTest::addColumn<int>("children");
    QTest::addColumn<QVariant>("repeat");
    // true: the stop flag is raised; false: the character stops thinking.
    QTest::addColumn<bool>("byStopFlag");
    QTest::newRow("no repeat, two children, stop flag") << 2 << QVariant() << true;
    QTest::newRow("no repeat, two children, stops thinking") << 2 << QVariant() << false;
    QTest::newRow("repeat -1, two children, stop flag") << 2 << QVariant(-1) << true;
    QTest::newRow("no repeat, no children, stop flag") << 0 << QVariant() << true;
    QTest::newRow("no repeat, no children, stops thinking") << 0 << QVariant() << false;
}

void tst_Decorators::loopRunsUntilStopped()
{
    QFETCH(int, children);
    QFETCH(QVariant, repeat);
    QFETCH(bool, byStopFlag);

    makeNode("btLoopNode");
    // An invalid QVariant leaves the property untouched, and the run must still report "repeat:
    // -1", just as the explicit -1 row does.
    if (repeat.isValid())
        node->type()->setProperty("repeat", repeat);
    QList<recordingNode *> scripted;
    for (int i = 0; i < children; ++i)
        scripted << recordingNode::of(makeRecordingNode(QString::number(i), node.data(), false));
    ChaseLines lines;

    TreeRun run([&] { return node->runBehavior(controller.data()); }, [&] { controller->stopThinking(); });
    // Three runs of the last child mean that the loop has gone round repeatedly. Without children
    // there is nothing to count, so the test just lets some time pass before checking that the
    // loop is still going.
    if (children > 0)
        QTRY_VERIFY(scripted.last()->runs >= 3);
    else
        TreeRun::deliverEvents(50);
    QVERIFY(!run.done());

    if (byStopFlag)
        node->type()->setStopFlag(true);
    else
        controller->stopThinking();
    QVERIFY(run.finish(5000));
    QCOMPARE(run.result(), false);
    // After a stop by flag this shows that the flag was lowered again; in the other rows it was
    // never raised.
    QCOMPARE(node->type()->stopFlag(), false);
    QCOMPARE(lines.count("repeat: -1"), 1);
    // The flag is read between passes: every pass ran every child.
    if (children > 0 && byStopFlag)
        QCOMPARE(scripted.first()->runs.load(), scripted.last()->runs.load());
}

void tst_Decorators::loopThatAsksForNothingPausesEachPass_data()
{
    QTest::addColumn<QString>("child");
    QTest::newRow("over an empty selector") << "btSelectorNode";
    QTest::newRow("over a condition") << "condition";
    QTest::newRow("over a loop of one pass") << "btLoopNode";
}

// Such a loop took a core and wrote megabytes of debug lines a second. Now
// every pass waits a step: in half a second a dozen passes, not thousands,
// and a stop is still seen within a step.
void tst_Decorators::loopThatAsksForNothingPausesEachPass()
{
    QFETCH(QString, child);
    makeNode("btLoopNode");
    if (child == QLatin1String("condition")) {
        makeRecordingNode("condition", node.data(), false);
    } else if (child == QLatin1String("btSelectorNode")) {
        new btNode(new btSelectorNode, node.data());
    } else {
        btNode *inner = btFactory::instance()->newObject(child);
        QVERIFY(inner);
        node->appendChild(inner);
        // One pass makes the inner loop return, so the outer loop is the one that keeps going.
        inner->type()->setProperty("repeat", 1);
        makeRecordingNode("condition", inner, false);
    }
    ChaseLines lines;
    TreeRun run([&] { return node->runBehavior(controller.data()); }, [&] { controller->stopThinking(); });
    TreeRun::deliverEvents(500);
    QVERIFY(!run.done());
    node->type()->setStopFlag(true);
    QVERIFY(run.finish(5000));

    // In the nested row both loops write this line, so about 13 outer passes can give some 26
    // lines, still within the bound.
    const int passes = lines.count(QStringLiteral("loop: mr. brack 0"));
    QVERIFY2(passes >= 1, qPrintable(QString::number(passes)));
    // One step is 40 ms: about 13 passes; the bound leaves room for a
    // wake-up that comes early, none for a loop that does not wait.
    QVERIFY2(passes <= 60, qPrintable(QStringLiteral("%1 passes in half a second").arg(passes)));
}

void tst_Decorators::debugSays_data()
{
    QTest::addColumn<QVariant>("message");
    QTest::addColumn<QString>("line");
    QTest::newRow("with message") << QVariant("hello") << "mr. brack 0 says hello";
    // The trailing space belongs to the expected line: the message part is simply empty.
    QTest::newRow("without message") << QVariant() << "mr. brack 0 says ";
}

void tst_Decorators::debugSays()
{
    QFETCH(QVariant, message);
    QFETCH(QString, line);
    makeNode("btDebugNode");
    if (message.isValid())
        node->type()->setProperty("message", message);
    ChaseLines lines;
    QCOMPARE(node->runBehavior(controller.data()), true);
    QCOMPARE(lines.lines(), QStringList{line});
}

// No window system is needed, as the Enemy here is made without a figure.
QTEST_GUILESS_MAIN(tst_Decorators)
#include "tst_decorators_threaded.moc"
