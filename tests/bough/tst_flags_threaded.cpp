// The two flags that other threads write while a tree runs: a character's
// think flag and a node type's stop flag. Run under ThreadSanitizer too.
#include <QLoggingCategory>
#include <QThread>
#include <QtTest>

#include "btcharacter.h"
#include "btfactory.h"
#include "btnode.h"
#include "recordingnode.h"

// Runs a body in a thread of its own. The body's end is handed over through
// an atomic as well as through QThread: QThread signals the end inside Qt's
// uninstrumented code, and ThreadSanitizer must see that everything the body
// did comes before the test deletes what it used.
class TreeThread
{
public:
    explicit TreeThread(std::function<void()> body)
        : m_thread(QThread::create([this, body] {
              body();
              m_done.store(true, std::memory_order_release);
          }))
    {
        m_thread->start();
    }
    // Waits until the thread has ended; a thread that does not end within
    // a minute means the flag was never seen, and fails the test.
    bool ended() { return m_thread->wait(QDeadlineTimer(60000)) && m_done.load(std::memory_order_acquire); }
    bool isRunning() { return m_thread->isRunning(); }

private:
    std::atomic<bool> m_done{false};
    std::unique_ptr<QThread> m_thread;
};

class tst_Flags : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void stopThinkingEndsARunningLoop();
    void stopFlagCutsARunningLoopShort();
    void oneTreeRunByTwoCharacters();

private:
    static btNode *sequenceOfLeaves(int leaves);
};

void tst_Flags::initTestCase()
{
    // The lines would come from several threads at once; they are not what
    // these tests look at.
    QLoggingCategory::setFilterRules(QStringLiteral("bough.debug=false"));
}

btNode *tst_Flags::sequenceOfLeaves(int leaves)
{
    btNode *node = btFactory::instance()->newObject(QStringLiteral("[sequence]"));
    for (int i = 0; i < leaves; ++i)
        makeRecordingNode(QString::number(i), node, true);
    return node;
}

void tst_Flags::stopThinkingEndsARunningLoop()
{
    std::unique_ptr<btNode> tree(sequenceOfLeaves(3));
    btCharacter character;
    std::atomic<int> rounds{0};
    TreeThread runner([&] {
        while (tree->runBehavior(&character))
            ++rounds;
    });
    while (rounds.load() < 10)
        QThread::yieldCurrentThread();
    character.stopThinking();
    QVERIFY(runner.ended());
    QCOMPARE(character.continueThinking(), false);
}

void tst_Flags::stopFlagCutsARunningLoopShort()
{
    std::unique_ptr<btNode> tree(sequenceOfLeaves(3));
    btCharacter character;
    std::atomic<int> rounds{0};
    TreeThread runner([&] {
        while (tree->runBehavior(&character))
            ++rounds;
    });
    while (rounds.load() < 10)
        QThread::yieldCurrentThread();
    // A flag raised while the last child runs is only cleared, so it is
    // raised until a run sees it before a child.
    QDeadlineTimer deadline(60000);
    while (runner.isRunning() && !deadline.hasExpired()) {
        tree->type()->setStopFlag(true);
        QThread::yieldCurrentThread();
    }
    QVERIFY(runner.ended());
    QVERIFY(character.continueThinking());
}

void tst_Flags::oneTreeRunByTwoCharacters()
{
    std::unique_ptr<btNode> tree(sequenceOfLeaves(5));
    btCharacter first;
    btCharacter second;
    std::atomic<int> firstRounds{0};
    std::atomic<int> secondRounds{0};
    std::atomic<bool> secondDone{false};
    TreeThread firstRunner([&] {
        while (tree->runBehavior(&first))
            ++firstRounds;
    });
    TreeThread secondRunner([&] {
        while (!secondDone.load() && tree->runBehavior(&second))
            ++secondRounds;
    });
    while (firstRounds.load() < 10 || secondRounds.load() < 10)
        QThread::yieldCurrentThread();

    // Stopping one character leaves the other one running.
    first.stopThinking();
    QVERIFY(firstRunner.ended());
    const int before = secondRounds.load();
    while (secondRounds.load() < before + 10)
        QThread::yieldCurrentThread();
    QVERIFY(secondRunner.isRunning());
    secondDone = true;
    QVERIFY(secondRunner.ended());
    // Every counted round ran the shared first leaf; the first character's
    // last, cut short round may have run it too.
    const int runs = recordingNode::of(tree->child(0))->runs.load();
    const int counted = firstRounds.load() + secondRounds.load();
    QVERIFY2(runs == counted || runs == counted + 1, qPrintable(QStringLiteral("%1 runs, %2 rounds").arg(runs).arg(counted)));
}

QTEST_GUILESS_MAIN(tst_Flags)
#include "tst_flags_threaded.moc"
