#include "btlearningnode.h"

#include "btfactory.h"
#include "btnode.h"
#include "btprobabilisticselectornode.h"
#include "chaselog.h"

static Registration<btLearningNode> btLearningNode_registration_(new btLearningNode());

namespace {

// A parameter the document gives as a number, or fallback: an unset one
// holds its type's name, which is no number.
float numberOr(const QVariant &value, float fallback)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    return value.isValid() && ok ? float(number) : fallback;
}

btProbSelectorNode *selectorOf(btNode *node)
{
    if (!node || node->childCount() == 0)
        return nullptr;
    return qobject_cast<btProbSelectorNode *>(node->child(0)->type());
}

} // namespace

btLearningNode::btLearningNode()
    : btNodeType()
{
}

bool btLearningNode::run(btCharacter *self)
{
    ++tries;
    btNode *node = parentNode();
    if (node->childCount() == 0) {
        CHASE_DEBUG() << "learning node without a child: " << node->name();
        return false;
    }
    const bool result = node->child(0)->runBehavior(self);
    if (!selectorOf(node)) {
        CHASE_DEBUG() << "learning node whose first child is no probabilistic selector: " << node->name();
        return result;
    }
    calculateProbability();
    return result;
}

void btLearningNode::calculateProbability()
{
    btProbSelectorNode *selector = selectorOf(parentNode());
    if (!selector)
        return;
    alpha = numberOr(property("alpha"), defaultAlpha);
    gamma = numberOr(property("gamma"), defaultGamma);

    // Exact in double, then rounded to float, as the weights are kept.
    combined_p = 0;
    for (StatNode *record : selector->probStats) {
        record->old_p = record->p;
        record->p = float((1.0 - double(alpha)) * (record->succes + 1)
                          + double(alpha) * 1.0 / (record->fail + 1)
                          + double(record->old_p) * double(gamma));
        combined_p = float(double(combined_p) + double(record->p));
    }
    if (combined_p > 0) {
        for (StatNode *record : selector->probStats)
            record->wp = float(double(record->p) / double(combined_p));
        selector->publishWeights();
    }
    for (int k = 0; k < selector->probStats.count(); ++k)
        CHASE_DEBUG() << "wp " << k << ": " << selector->probStats.at(k)->wp;
}
