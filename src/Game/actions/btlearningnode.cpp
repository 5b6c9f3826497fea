#include "btlearningnode.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

#include "btfactory.h"
#include "btnode.h"
#include "btprobabilisticselectornode.h"
#include "chaselog.h"

static Registration<btLearningNode> btLearningNode_registration_(new btLearningNode());

namespace {

// A parameter the document gives as a number, or fallback: an unset one
// holds its type's name, which is no number.
double numberOr(const QVariant &value, float fallback)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    return value.isValid() && ok ? number : double(fallback);
}

// A share, as alpha and gamma are, from what the document gives: a number
// outside [0, 1] is taken as the nearer end, one that is not finite is
// replaced by fallback. Anything else would drive the weights to infinity
// or NaN within a step or two.
float shareOf(double value, float fallback)
{
    return std::isfinite(value) ? float(std::clamp(value, 0.0, 1.0)) : fallback;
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
    const bool frozen = learningFrozen.load(std::memory_order_relaxed);
    if (!frozen)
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
    if (!frozen)
        calculateProbability();
    return result;
}

void btLearningNode::calculateProbability()
{
    btProbSelectorNode *selector = selectorOf(parentNode());
    if (!selector)
        return;
    readParameters();

    // Exact in double, then rounded to float, as the weights are kept. A
    // score that would not be finite (counts beyond all use, a weight the
    // document set out of range) is not stored: the record keeps its score.
    combined_p = 0;
    for (StatNode *record : selector->probStats) {
        record->old_p = record->p;
        const float p = float((1.0 - double(alpha)) * (double(record->succes) + 1)
                              + double(alpha) * 1.0 / (double(record->fail) + 1)
                              + double(record->old_p) * double(gamma));
        if (std::isfinite(p))
            record->p = p;
        combined_p = float(double(combined_p) + double(record->p));
    }
    if (combined_p > 0 && std::isfinite(combined_p)) {
        for (StatNode *record : selector->probStats) {
            const float wp = float(double(record->p) / double(combined_p));
            if (std::isfinite(wp))
                record->wp = wp;
        }
        selector->publishWeights();
    }
    for (int k = 0; k < selector->probStats.count(); ++k)
        CHASE_DEBUG() << "wp " << k << ": " << selector->probStats.at(k)->wp;
}

void btLearningNode::readParameters()
{
    const double givenAlpha = numberOr(property("alpha"), defaultAlpha);
    const double givenGamma = numberOr(property("gamma"), defaultGamma);
    alpha = shareOf(givenAlpha, defaultAlpha);
    gamma = shareOf(givenGamma, defaultGamma);
    const bool alphaGiven = double(alpha) == givenAlpha;
    const bool gammaGiven = double(gamma) == givenGamma;
    if ((alphaGiven && gammaGiven) || reportedParameters.exchange(true))
        return;
    QStringList replaced;
    if (!alphaGiven)
        replaced << QStringLiteral("alpha %1 is not in [0, 1], %2 is used").arg(givenAlpha).arg(double(alpha));
    if (!gammaGiven)
        replaced << QStringLiteral("gamma %1 is not in [0, 1], %2 is used").arg(givenGamma).arg(double(gamma));
    CHASE_DEBUG() << "learning node " << parentNode()->name() << ": " << replaced.join(QLatin1String("; "));
}
