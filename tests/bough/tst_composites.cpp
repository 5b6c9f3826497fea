// The selector and the sequence: the order in which they run their children,
// their results, their debug lines and the stop flag.
#include <QtTest>

#include "btcharacter.h"
#include "btfactory.h"
#include "btnode.h"
#include "btselectornode.h"
#include "btsequencenode.h"
#include "debuglines.h"
#include "recordingnode.h"

// Each test builds a one-level tree, runs it for a btCharacter and compares the returned bool, how
// often each child ran and the captured debug lines. The composites come from btFactory by key,
// and their children are recordingNodes whose result is fixed in advance and whose onRun hook lets
// a test act in the middle of a run. Expected debug lines are announced before the run that writes
// them, since QtTest fails a test whose announced message does not come. The stop flag lives on
// the node's type, so the tests raise and read it through type().
class tst_Composites : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls this before every test function and again before every data row.
    void init();

    void declarations();
    void run_data();
    void run();
    void stopFlag_data();
    void stopFlag();
    void flagRaisedDuringTheLastChildIsOnlyCleared();
    void flagRaisedDuringAChildStopsBeforeTheNext_data();
    void flagRaisedDuringAChildStopsBeforeTheNext();
    void childCountIsReadBeforeEveryChild();
    void stoppedCharacter_data();
    void stoppedCharacter();

private:
    // A composite node of key with one recordingNode child per result.
    static btNode *composite(const QString &key, const QList<bool> &children);
};

void tst_Composites::init()
{
    // The setting lasts only for the current test function, so it is made here and not once for
    // the whole class. The pattern matches any warning; debug messages are not affected.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

// Children are named by their index, which is the number that shows up in lines such as "ran
// child: 2". The caller owns the returned node.
btNode *tst_Composites::composite(const QString &key, const QList<bool> &children)
{
    btNode *node = btFactory::instance()->newObject(key);
    for (int i = 0; i < children.size(); ++i)
        makeRecordingNode(QString::number(i), node, children.at(i));
    return node;
}

void tst_Composites::declarations()
{
    for (const QMetaObject *meta : {&btSelectorNode::staticMetaObject, &btSequenceNode::staticMetaObject}) {
        QCOMPARE(meta->superClass(), &btNodeType::staticMetaObject);
        QCOMPARE(meta->constructorCount(), 1);
        QCOMPARE(meta->constructor(0).parameterCount(), 0);
        // propertyCount() includes inherited properties and propertyOffset() counts just those, so
        // equality means the class adds none of its own.
        QCOMPARE(meta->propertyCount(), meta->propertyOffset());
        // newInstance() gives null when no invokable constructor fits; the cast then gives null
        // too, and QVERIFY ends the test before type is used.
        std::unique_ptr<QObject> made(meta->newInstance());
        auto *type = qobject_cast<btNodeType *>(made.get());
        QVERIFY(type);
        QCOMPARE(type->type(), btNodeType::UnusableNodeType);
        QCOMPARE(type->parent(), nullptr);
    }
}

void tst_Composites::run_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QList<bool>>("children");
    QTest::addColumn<bool>("result");
    // The number of children started, counted from the front: with 2, children 0 and 1 run once
    // and the rest not at all.
    QTest::addColumn<int>("ran");
    QTest::addColumn<QStringList>("lines");

    // Without children a selector has found no success and a sequence has met no failure, hence
    // the opposite results.
    QTest::newRow("empty selector fails") << "[selector]" << QList<bool>{} << false << 0 << QStringList{};
    QTest::newRow("empty sequence succeeds") << "[sequence]" << QList<bool>{} << true << 0 << QStringList{};
    // Children 0 and 1 fail and child 2 succeeds, so three have run and child 3 is never started.
    QTest::newRow("selector stops at the first success")
        << "[selector]" << QList<bool>{false, false, true, true} << true << 3
        << QStringList{"could not run child: 0", "could not run child: 1", "ran child: 2"};
    QTest::newRow("selector succeeds at once") << "[selector]" << QList<bool>{true, false} << true << 1
                                               << QStringList{"ran child: 0"};
    QTest::newRow("selector whose children all fail")
        << "[selector]" << QList<bool>{false, false} << false << 2
        << QStringList{"could not run child: 0", "could not run child: 1"};
    // Child 1 fails, so two have run. A sequence writes no line of its own, even for the failure.
    QTest::newRow("sequence stops at a failure") << "[sequence]" << QList<bool>{true, false, true} << false << 2
                                                 << QStringList{};
    QTest::newRow("sequence fails at once") << "[sequence]" << QList<bool>{false, true} << false << 1
                                            << QStringList{};
    QTest::newRow("sequence whose children all succeed") << "[sequence]" << QList<bool>{true, true, true} << true
                                                         << 3 << QStringList{};
}

void tst_Composites::run()
{
    QFETCH(QString, key);
    QFETCH(QList<bool>, children);
    QFETCH(bool, result);
    QFETCH(int, ran);
    QFETCH(QStringList, lines);

    std::unique_ptr<btNode> node(composite(key, children));
    btCharacter character;
    DebugLines debug;
    for (const QString &line : lines)
        QTest::ignoreMessage(QtDebugMsg, line.toUtf8().constData());

    QCOMPARE(node->runBehavior(&character), result);
    QCOMPARE(debug.lines(), lines);
    for (int i = 0; i < children.size(); ++i)
        QCOMPARE(recordingNode::of(node->child(i))->runs.load(), i < ran ? 1 : 0);
    QCOMPARE(node->type()->stopFlag(), false);

    // A second run behaves the same: nothing is kept between runs.
    for (const QString &line : lines)
        QTest::ignoreMessage(QtDebugMsg, line.toUtf8().constData());
    QCOMPARE(node->runBehavior(&character), result);
    // The same DebugLines object collects both runs, so the expected lines appear twice.
    QCOMPARE(debug.lines(), lines + lines);
}

void tst_Composites::stopFlag_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QList<bool>>("children");
    QTest::addColumn<bool>("result");

    // Child 1 would succeed, so a false result shows that it was not reached.
    QTest::newRow("selector with children") << "[selector]" << QList<bool>{false, true} << false;
    QTest::newRow("sequence with children") << "[sequence]" << QList<bool>{true, true} << false;
    QTest::newRow("selector without children") << "[selector]" << QList<bool>{} << false;
    // The flag only keeps a child from starting. With none to start, the empty sequence keeps its
    // usual success and just clears the flag.
    QTest::newRow("sequence without children") << "[sequence]" << QList<bool>{} << true;
}

// A flag raised while the composite is not running is consumed by its next
// run: that run starts no child and the flag is false afterwards.
void tst_Composites::stopFlag()
{
    QFETCH(QString, key);
    QFETCH(QList<bool>, children);
    QFETCH(bool, result);

    std::unique_ptr<btNode> node(composite(key, children));
    btCharacter character;
    DebugLines debug;
    node->type()->setStopFlag(true);

    QCOMPARE(node->runBehavior(&character), result);
    QCOMPARE(node->type()->stopFlag(), false);
    for (int i = 0; i < children.size(); ++i)
        QCOMPARE(recordingNode::of(node->child(i))->runs.load(), 0);
    QCOMPARE(debug.lines(), QStringList{});
}

void tst_Composites::flagRaisedDuringTheLastChildIsOnlyCleared()
{
    std::unique_ptr<btNode> node(composite(QStringLiteral("[sequence]"), {true, true}));
    btNodeType *sequence = node->type();
    // No child follows this one, so nothing checks the flag before the run ends and the success
    // stands.
    recordingNode::of(node->child(1))->onRun = [sequence](btCharacter *) { sequence->setStopFlag(true); };
    btCharacter character;

    QCOMPARE(node->runBehavior(&character), true);
    QCOMPARE(sequence->stopFlag(), false);
    QCOMPARE(recordingNode::of(node->child(1))->runs.load(), 1);
}

void tst_Composites::flagRaisedDuringAChildStopsBeforeTheNext_data()
{
    QTest::addColumn<QString>("key");
    // The result that makes the composite go on to child 1: failure for a selector, success for a
    // sequence. With the other value it would end there by itself and the flag would prove
    // nothing.
    QTest::addColumn<bool>("firstResult");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("selector") << "[selector]" << false << QStringList{"could not run child: 0"};
    QTest::newRow("sequence") << "[sequence]" << true << QStringList{};
}

// The child that is running is not interrupted; the next one is not started.
void tst_Composites::flagRaisedDuringAChildStopsBeforeTheNext()
{
    QFETCH(QString, key);
    QFETCH(bool, firstResult);
    QFETCH(QStringList, lines);

    // Without the flag both composites would return true, as the later children succeed; false can
    // only come from the flag.
    std::unique_ptr<btNode> node(composite(key, {firstResult, true, true}));
    btNodeType *type = node->type();
    recordingNode::of(node->child(0))->onRun = [type](btCharacter *) { type->setStopFlag(true); };
    btCharacter character;
    DebugLines debug;
    for (const QString &line : lines)
        QTest::ignoreMessage(QtDebugMsg, line.toUtf8().constData());

    QCOMPARE(node->runBehavior(&character), false);
    QCOMPARE(type->stopFlag(), false);
    QCOMPARE(recordingNode::of(node->child(0))->runs.load(), 1);
    QCOMPARE(recordingNode::of(node->child(1))->runs.load(), 0);
    QCOMPARE(debug.lines(), lines);
}

// A child may add a sibling while it runs; the composite sees it.
void tst_Composites::childCountIsReadBeforeEveryChild()
{
    std::unique_ptr<btNode> node(composite(QStringLiteral("[sequence]"), {true}));
    btNode *parent = node.get();
    btNode *added = nullptr;
    // The added child fails while the first succeeds, so the run returns false only if the count
    // is read again after child 0. A count taken once at the start would give true.
    recordingNode::of(node->child(0))->onRun = [parent, &added](btCharacter *) {
        if (!added)
            added = makeRecordingNode(QStringLiteral("added"), parent, false);
    };
    btCharacter character;

    QCOMPARE(node->runBehavior(&character), false);
    QVERIFY(added);
    QCOMPARE(recordingNode::of(added)->runs.load(), 1);
}

void tst_Composites::stoppedCharacter_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("lines");
    // The selector tries all three children, and each gives two lines: the child's refusal, then
    // the selector's own report.
    QTest::newRow("selector") << "[selector]"
                              << QStringList{"character requested stopping", "could not run child: 0",
                                             "character requested stopping", "could not run child: 1",
                                             "character requested stopping", "could not run child: 2"};
    // The first refused child already fails the sequence, so one line is all.
    QTest::newRow("sequence") << "[sequence]" << QStringList{"character requested stopping"};
}

// The composite itself runs when called directly on its type; each child
// then fails in runBehavior without running.
void tst_Composites::stoppedCharacter()
{
    QFETCH(QString, key);
    QFETCH(QStringList, lines);

    std::unique_ptr<btNode> node(composite(key, {true, true, true}));
    btCharacter character;
    character.stopThinking();
    DebugLines debug;
    for (const QString &line : lines)
        QTest::ignoreMessage(QtDebugMsg, line.toUtf8().constData());

    // Going through the node's runBehavior would refuse the composite itself, and no child would
    // be tried.
    QCOMPARE(node->type()->run(&character), false);
    QCOMPARE(debug.lines(), lines);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(recordingNode::of(node->child(i))->runs.load(), 0);
}

QTEST_GUILESS_MAIN(tst_Composites)
#include "tst_composites.moc"
