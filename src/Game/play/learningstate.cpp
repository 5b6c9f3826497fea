/*
 * Turns the learning records held in a brain's trees into JSON and puts them back. Saving, loading
 * and freezing start from one walk that picks out the selectors and learning nodes and numbers
 * those that share a name. Writing groups that list by tree; reading numbers the file's nodes in
 * the same manner, so that both sides can be matched by key. A state is compared with the trees in
 * full before the first record changes, so a refusal leaves the brain as it was.
 */
#include "learningstate.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QSet>

#include "btbrain.h"
#include "btlearningnode.h"
#include "btnode.h"
#include "btprobabilisticselectornode.h"
#include "jsonfile.h"
#include "nodeparameters.h"
#include "runoptions.h"

namespace LearningState {

namespace {

// capture() writes this name and the version below, and readNodes() demands both, so changing
// either makes files already saved unreadable.
const QLatin1String formatName("chase learning state");
constexpr int formatVersion = 1;

// A node that keeps learning state, as the file names it.
struct LearningNode
{
    int tree = 0;
    QString name;
    // Its place among the learning nodes of that name in that tree, from 0.
    int occurrence = 0;
    btNode *node = nullptr;
    // learningNodes() keeps a node only if one of these two casts succeeds, and callers choose the
    // kind by testing selector first. describeKey() leaves all three pointers null, since
    // describe() needs only the fields above.
    btProbSelectorNode *selector = nullptr;
    btLearningNode *learner = nullptr;

    QString describe() const
    {
        // The number shown counts from 1, so occurrence 1 reads "(#2 of that name)"; the first of
        // a name gets no suffix.
        QString text = QStringLiteral("tree %1, node \"%2\"").arg(tree).arg(name);
        if (occurrence > 0)
            text += QStringLiteral(" (#%1 of that name)").arg(occurrence + 1);
        return text;
    }
};

// The order comes from NodeParameters::everyNode(): one tree after another, depth first. capture()
// needs a tree's nodes to be adjacent, and the numbering needs the order to be the same at saving
// and at loading.
QList<LearningNode> learningNodes(btBrain *brain)
{
    QList<LearningNode> found;
    QHash<QPair<int, QString>, int> seen;
    for (const NodeParameters::TreeNode &each : NodeParameters::everyNode(brain)) {
        LearningNode entry;
        entry.selector = qobject_cast<btProbSelectorNode *>(each.node->type());
        entry.learner = qobject_cast<btLearningNode *>(each.node->type());
        if (!entry.selector && !entry.learner)
            continue;
        entry.tree = each.tree;
        entry.name = each.node->name();
        // Counted after the type test, so an ordinary node of the same name takes no number.
        // Selectors and learning nodes of one name share a counter: the first gets 0, the next 1,
        // whatever their kinds.
        entry.occurrence = seen[qMakePair(entry.tree, entry.name)]++;
        entry.node = each.node;
        found << entry;
    }
    return found;
}

// The children array follows probStats by position and carries no child names, so reordering a
// selector's children goes unnoticed at loading as long as their number stays the same.
QJsonObject selectorState(const btProbSelectorNode *selector)
{
    QJsonArray children;
    for (const StatNode *record : selector->probStats) {
        children.append(QJsonObject{{"p", double(record->p)},
                                    {"weight", double(record->wp)},
                                    {"successes", record->succes},
                                    {"failures", record->fail},
                                    {"visits", record->visits},
                                    {"previous_p", double(record->old_p)}});
    }
    return QJsonObject{{"kind", "selector"}, {"children", children}};
}

QJsonObject learnerState(const btLearningNode *learner)
{
    return QJsonObject{{"kind", "learning"}, {"runs", learner->tries}, {"combined_p", double(learner->combined_p)}};
}

// The reason entry cannot take state, or an empty string.
QString mismatch(const LearningNode &entry, const QJsonObject &state)
{
    const QString kind = state.value("kind").toString();
    if (entry.selector && kind != QLatin1String("selector"))
        return entry.describe() + QStringLiteral(" is a probabilistic selector, the file has a %1 there").arg(kind);
    if (entry.learner && kind != QLatin1String("learning"))
        return entry.describe() + QStringLiteral(" is a learning node, the file has a %1 there").arg(kind);
    if (entry.selector) {
        // setSelector() indexes probStats by the file's positions, so the sizes must agree before
        // it runs. A missing "children" counts as 0.
        const int inFile = int(state.value("children").toArray().size());
        if (inFile != entry.selector->probStats.size())
            return entry.describe() + QStringLiteral(" has %1 children, the file %2").arg(entry.selector->probStats.size()).arg(inFile);
    }
    return {};
}

// Needs a state that mismatch() has accepted. A field that is absent or not a number keeps the
// record's present value, because that value is passed as the default of each conversion.
void setSelector(btProbSelectorNode *selector, const QJsonObject &state)
{
    const QJsonArray children = state.value("children").toArray();
    for (int k = 0; k < children.size(); ++k) {
        const QJsonObject child = children.at(k).toObject();
        StatNode *record = selector->probStats.at(k);
        record->p = float(child.value("p").toDouble(record->p));
        record->wp = float(child.value("weight").toDouble(record->wp));
        record->succes = child.value("successes").toInt(record->succes);
        record->fail = child.value("failures").toInt(record->fail);
        record->visits = child.value("visits").toInt(record->visits);
        record->old_p = float(child.value("previous_p").toDouble(record->old_p));
    }
    // Called once, after the last record is set, so that what is published comes from the complete
    // set of weights.
    selector->publishWeights();
}

void setLearner(btLearningNode *learner, const QJsonObject &state)
{
    learner->tries = state.value("runs").toInt(learner->tries);
    learner->combined_p = float(state.value("combined_p").toDouble(learner->combined_p));
}

QString keyOf(int tree, const QString &name, int occurrence)
{
    // Line breaks separate the parts, and describeKey() splits on them again: tree 3, name "Pick",
    // occurrence 1 gives "3", "Pick" and "1" on three lines.
    return QStringLiteral("%1\n%2\n%3").arg(tree).arg(name).arg(occurrence);
}

// The file's nodes by keyOf(), or the reason the file is no state.
QString readNodes(const QJsonObject &state, QHash<QString, QJsonObject> *nodes, QList<QString> *order)
{
    // A missing version converts to 0 and a missing format to an empty string, so an empty object
    // is refused here too.
    if (state.value("format").toString() != formatName || state.value("version").toInt() != formatVersion)
        return QStringLiteral("not a learning state of version %1").arg(formatVersion);
    QHash<QPair<int, QString>, int> seen;
    for (const QJsonValue &treeValue : state.value("trees").toArray()) {
        const QJsonObject tree = treeValue.toObject();
        const int uid = tree.value("uid").toInt();
        for (const QJsonValue &nodeValue : tree.value("nodes").toArray()) {
            const QJsonObject node = nodeValue.toObject();
            const QString name = node.value("node").toString();
            // The same numbering as in learningNodes(), taken from the order in the file; swapping
            // two nodes of one name in the file would swap their states.
            const QString key = keyOf(uid, name, seen[qMakePair(uid, name)]++);
            nodes->insert(key, node);
            // QHash has no fixed iteration order; this list lets apply() report the first unknown
            // node in file order.
            order->append(key);
        }
    }
    return {};
}

QString describeKey(const QString &key)
{
    const QStringList parts = key.split(QLatin1Char('\n'));
    LearningNode entry;
    entry.tree = parts.value(0).toInt();
    entry.name = parts.value(1);
    entry.occurrence = parts.value(2).toInt();
    return entry.describe();
}

} // namespace

QJsonObject capture(btBrain *brain)
{
    QJsonArray trees;
    QJsonObject tree;
    QJsonArray nodes;
    // Appends the tree collected so far, if there is one, and starts an empty node list. With
    // entries from trees 1, 1 and 4 it runs three times: before the first entry, where it adds
    // nothing, at the change to 4, and after the loop for tree 4.
    auto closeTree = [&] {
        if (!tree.isEmpty()) {
            tree.insert("nodes", nodes);
            trees.append(tree);
        }
        nodes = QJsonArray();
    };
    for (const LearningNode &entry : learningNodes(brain)) {
        // A tree without learning nodes yields no entry here and so does not appear in the file.
        if (tree.value("uid").toInt(-1) != entry.tree || tree.isEmpty()) {
            closeTree();
            tree = QJsonObject{{"uid", entry.tree}};
        }
        QJsonObject state = entry.selector ? selectorState(entry.selector) : learnerState(entry.learner);
        state.insert("node", entry.name);
        nodes.append(state);
    }
    closeTree();
    return QJsonObject{{"format", formatName}, {"version", formatVersion}, {"trees", trees}};
}

QString save(btBrain *brain, const QString &path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    // The result of write() needs no check of its own: QSaveFile remembers a write error, and
    // commit() then fails and leaves the earlier file in place.
    file.write(QJsonDocument(capture(brain)).toJson(QJsonDocument::Indented));
    if (!file.commit())
        return file.errorString();
    return {};
}

QString load(btBrain *brain, const QString &path)
{
    QJsonDocument document;
    if (const QString problem = JsonFile::read(path, &document); !problem.isEmpty())
        return problem;
    // If the document holds an array, object() is empty and apply() refuses it for its format.
    return apply(brain, document.object());
}

QString apply(btBrain *brain, const QJsonObject &state)
{
    QHash<QString, QJsonObject> inFile;
    QList<QString> fileOrder;
    const QString unreadable = readNodes(state, &inFile, &fileOrder);
    if (!unreadable.isEmpty())
        return unreadable;
    const QList<LearningNode> inTrees = learningNodes(brain);
    QSet<QString> inDocument;
    for (const LearningNode &entry : inTrees)
        inDocument.insert(keyOf(entry.tree, entry.name, entry.occurrence));
    // Both directions are checked: this loop finds nodes only the file has, the next one nodes
    // only the trees have, and nodes whose kind or child count differs.
    for (const QString &key : std::as_const(fileOrder)) {
        if (!inDocument.contains(key))
            return describeKey(key) + QStringLiteral(": in the file, not in the document's trees");
    }
    for (const LearningNode &entry : inTrees) {
        const QString key = keyOf(entry.tree, entry.name, entry.occurrence);
        if (!inFile.contains(key))
            return entry.describe() + QStringLiteral(": in the document's trees, not in the file");
        const QString problem = mismatch(entry, inFile.value(key));
        if (!problem.isEmpty())
            return problem;
    }
    // Writing starts only here, after the last possible refusal; moving any check below this point
    // could leave a brain half loaded.
    for (const LearningNode &entry : inTrees) {
        const QJsonObject nodeState = inFile.value(keyOf(entry.tree, entry.name, entry.occurrence));
        if (entry.selector)
            setSelector(entry.selector, nodeState);
        else
            setLearner(entry.learner, nodeState);
    }
    return {};
}

void freeze(btBrain *brain, bool frozen)
{
    for (const LearningNode &entry : learningNodes(brain)) {
        // Relaxed order makes the store itself atomic but orders no other memory access around it.
        if (entry.selector)
            entry.selector->learningFrozen.store(frozen, std::memory_order_relaxed);
        else
            entry.learner->learningFrozen.store(frozen, std::memory_order_relaxed);
    }
}

QStringList overriddenWeightWarnings(btBrain *brain, const QList<NodeParameter> &parameters, bool frozen)
{
    QStringList lines;
    // Frozen learning nodes do not recompute, so the given weights stay and there is nothing to
    // warn about.
    if (frozen)
        return lines;
    for (const NodeParameter &parameter : parameters) {
        if (parameter.property != QLatin1String("weights"))
            continue;
        for (const NodeParameters::TreeNode &each : NodeParameters::everyNode(brain)) {
            btNode *above = each.node->parentNode();
            // Only a selector that is the first child of a learning node counts. A negative
            // parameter.tree matches every tree. A root has no parent, so above is tested before
            // its type is read.
            if ((parameter.tree >= 0 && each.tree != parameter.tree) || each.node->name() != parameter.node
                || !qobject_cast<btProbSelectorNode *>(each.node->type()) || !above
                || !qobject_cast<btLearningNode *>(above->type()) || above->child(0) != each.node)
                continue;
            // Repeats the parameter as it was given: tree 3 and node "Pick" read "3:Pick.weights",
            // without a tree just "Pick.weights".
            const QString scope = parameter.tree >= 0 ? QString::number(parameter.tree) + QLatin1Char(':') : QString();
            lines << QStringLiteral("chase: warning: --param %1.weights: the learning node \"%2\" (tree %3) recomputes "
                                    "these weights from the selector's counts at its first run; to start from learned "
                                    "weights use --load-learning FILE (written by --save-learning FILE), or "
                                    "--freeze-learning to keep the given ones")
                         .arg(scope + parameter.node, above->name())
                         .arg(each.tree);
            // One line per parameter is enough, even if its name fits selectors in several trees.
            break;
        }
    }
    return lines;
}

} // namespace LearningState
