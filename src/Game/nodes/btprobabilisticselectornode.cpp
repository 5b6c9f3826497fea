/*
 * Picks children by weighted chance until one succeeds or the draws, one per child, are used up.
 * childrenAdded() fills the per-child records from the weights; run() chooses by their wp, marks
 * failed children as visited, and counts successes and failures unless learning is frozen.
 * publishWeights() copies wp into atomics, so publishedWeights() can serve other threads without
 * touching the records.
 */
#include "btprobabilisticselectornode.h"

#include "btfactory.h"
#include "btnode.h"
#include "chaselog.h"
#include "enemy.h"
#include "threadrandom.h"

static Registration<btProbSelectorNode> btProbSelectorNode_registration_(new btProbSelectorNode());

btProbSelectorNode::btProbSelectorNode()
    : btNodeType()
{
}

btProbSelectorNode::~btProbSelectorNode()
{
    qDeleteAll(probStats);
}

void btProbSelectorNode::appendingChild(int index)
{
    probStats.insert(index, new StatNode);
}

void btProbSelectorNode::removingChild(int index)
{
    if (index >= 0 && index < probStats.count())
        delete probStats.takeAt(index);
}

void btProbSelectorNode::childrenAdded()
{
    const int n = probStats.count();
    if (n == 0)
        return;
    const float share = float(1.0 / n);
    const QVariant weights = property("weights");
    if (!weights.isValid()) {
        for (StatNode *record : probStats)
            record->p = record->wp = share;
        publishWeights();
        return;
    }
    // A parameter that the tree declares but leaves unset holds the name of
    // its type, a text, which is no list of weights.
    const bool isList = weights.typeId() == QMetaType::QVariantList || weights.typeId() == QMetaType::QStringList;
    const QVariantList list = isList ? weights.toList() : QVariantList();
    if (list.count() < n)
        CHASE_DEBUG() << "weights: " << list.count() << " for " << n << " children, the others get " << share;
    // Only wp takes a given weight, while p keeps the equal share. With 4 children and the list
    // 0.5, 0.2, children 2 and 3 fall back to 0.25; surplus entries are ignored.
    for (int k = 0; k < n; ++k) {
        probStats[k]->p = share;
        probStats[k]->wp = k < list.count() ? float(list.at(k).toDouble()) : share;
    }
    publishWeights();
}

void btProbSelectorNode::publishWeights()
{
    const int n = int(probStats.count());
    if (!published || n > publishedCount.load(std::memory_order_relaxed)) {
        // Count 0 goes out before the old array is replaced, and the real count only after the
        // weights are written. That last release pairs with the acquire in publishedWeights(), so
        // a reader that sees n finds n weights filled in.
        publishedCount.store(0, std::memory_order_release);
        published.reset(new std::atomic<float>[size_t(n)]);
    }
    for (int k = 0; k < n; ++k)
        published[k].store(probStats.at(k)->wp, std::memory_order_relaxed);
    publishedCount.store(n, std::memory_order_release);
}

QList<float> btProbSelectorNode::publishedWeights() const
{
    QList<float> read;
    const int n = publishedCount.load(std::memory_order_acquire);
    for (int k = 0; k < n; ++k)
        read.append(published[k].load(std::memory_order_relaxed));
    return read;
}

int btProbSelectorNode::draw()
{
    return ThreadRandom::draw();
}

bool btProbSelectorNode::run(btCharacter *self)
{
    Enemy *enemy = qobject_cast<Enemy *>(self);
    CHASE_DEBUG() << "prob: " << (enemy ? enemy->name() : QString());

    float intStart = 0;
    float scale = 1;
    // Take weights 0.5, 0.3, 0.2. A value of 0.6 falls in (0.5, 0.8] and runs child 1. If that
    // fails, scale drops to 0.7; a second 0.6 passes over child 1 without moving intStart, so
    // child 2 now covers (0.5, 0.7] and runs. A child of weight 0 has an empty interval and is
    // never picked.
    for (int i = 0; i < probStats.count(); ++i) {
        const float randNum = float(draw()) / float(ThreadRandom::maximum) * scale;
        for (int inc = 0; inc < probStats.count(); ++inc) {
            StatNode *record = probStats.at(inc);
            if (record->visited)
                continue;
            // The interval (intStart, intStart + wp], compared in double.
            if (double(randNum) > double(intStart) && double(intStart) + double(record->wp) >= double(randNum)) {
                if (stopFlag()) {
                    setStopFlag(false);
                    return false;
                }
                if (parentNode()->child(inc)->runBehavior(self)) {
                    CHASE_DEBUG() << "behavior run succes";
                    if (!learningFrozen.load(std::memory_order_relaxed))
                        ++record->succes;
                    for (StatNode *each : probStats)
                        each->visited = false;
                    setStopFlag(false);
                    return true;
                }
                CHASE_DEBUG() << "behavior run fail";
                if (!learningFrozen.load(std::memory_order_relaxed))
                    ++record->fail;
                record->visited = true;
                // With weights that add up to 1, scale is now the sum of the untried children's
                // weights, so the next draw spans just their intervals.
                scale -= record->wp;
            }
            intStart += record->wp;
        }
        intStart = 0;
    }
    for (StatNode *record : probStats)
        record->visited = false;
    setStopFlag(false);
    return false;
}
