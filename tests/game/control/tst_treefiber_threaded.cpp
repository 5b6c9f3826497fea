// The trees of a lockstep run are fibers of one thread: each must draw its
// own random sequence and count its own nested runs, however the switches
// interleave them, or the games would depend on the order of resumption.
// Runs under ThreadSanitizer too, which is told of every switch.
#include <QtTest>

#include "btnode.h"
#include "threadrandom.h"
#include "treefiber.h"

class tst_TreeFiber : public QObject
{
    Q_OBJECT

private slots:
    void interleavedFibersDrawTheirOwnSequences()
    {
        ThreadRandom::seed(99);
        const int outsideFirst = ThreadRandom::draw();
        ThreadRandom::seed(99);

        QList<int> drawn[2];
        auto drawing = [&drawn](int index, quint32 seed) {
            return [&drawn, index, seed] {
                ThreadRandom::seed(seed);
                for (int i = 0; i < 3; ++i) {
                    drawn[index] << ThreadRandom::draw();
                    TreeFiber::current()->suspend();
                }
            };
        };
        TreeFiber first(drawing(0, 5));
        TreeFiber second(drawing(1, 5));
        while (!first.hasEnded() || !second.hasEnded()) {
            if (!first.hasEnded())
                first.resume();
            if (!second.hasEnded())
                second.resume();
        }
        QCOMPARE(drawn[0].size(), 3);
        // One seed, one sequence: neither fiber's draws took from the other's.
        QCOMPARE(drawn[1], drawn[0]);
        // The thread's own generator is where it was.
        QCOMPARE(ThreadRandom::draw(), outsideFirst);
    }

    void eachFiberCountsItsOwnRunDepth()
    {
        const int outside = btNode::exchangeRunDepth(7);
        int seenByFirst = -1, seenBySecond = -1;
        TreeFiber first([&seenByFirst] {
            btNode::exchangeRunDepth(3000);
            TreeFiber::current()->suspend();
            seenByFirst = btNode::exchangeRunDepth(0);
        });
        TreeFiber second([&seenBySecond] { seenBySecond = btNode::exchangeRunDepth(0); });
        first.resume();
        second.resume();
        first.resume();
        QVERIFY(first.hasEnded() && second.hasEnded());
        QCOMPARE(seenBySecond, 0);
        QCOMPARE(seenByFirst, 3000);
        QCOMPARE(btNode::exchangeRunDepth(outside), 7);
    }

    void aFiberRunsOnlyWhileResumed()
    {
        QList<QString> steps;
        TreeFiber fiber([&steps] {
            steps << "in";
            QVERIFY(TreeFiber::current() != nullptr);
            TreeFiber::current()->suspend();
            steps << "again";
        });
        QCOMPARE(steps, QList<QString>{});
        QCOMPARE(TreeFiber::current(), nullptr);
        fiber.resume();
        QCOMPARE(steps, (QList<QString>{"in"}));
        QVERIFY(!fiber.hasEnded());
        fiber.resume();
        QCOMPARE(steps, (QList<QString>{"in", "again"}));
        QVERIFY(fiber.hasEnded());
        QCOMPARE(TreeFiber::current(), nullptr);
    }
};

QTEST_GUILESS_MAIN(tst_TreeFiber)
#include "tst_treefiber_threaded.moc"
