// Uses an installed bough as another project would: registers a node type
// of its own, reads a document with a shared tree, runs the tree three times
// and exits 0 only when every run gave the result the document implies, the
// counts of the runs agree, and the trees export as DOT with both clusters.
#include <btbrain.h>
#include <btcharacter.h>
#include <btdotexport.h>
#include <btfactory.h>
#include <btglobal.h>
#include <btnode.h>
#include <btnodetype.h>
#include <btselectornode.h>
#include <btsequencenode.h>
#include <bttreeshape.h>

#include <QLoggingCategory>
#include <cstdio>

// Succeeds while its "count" parameter is above zero, and counts it down.
class countDown : public btNodeType
{
    Q_OBJECT
public:
    Q_INVOKABLE countDown() = default;
    bool run(btCharacter *) override
    {
        const int left = property("count").toInt();
        setProperty("count", left - 1);
        return left > 0;
    }
};

Registration<countDown> countDown_registration_(new countDown());

static const char document[] = R"(<data name="consumer">
  <nodetypes>
    <nodetype classname="countDown" name="count down" category="action">
      <property name="count" datatype="int"/>
    </nodetype>
  </nodetypes>
  <behaviortrees>
    <behaviortree uid="1" name="main">
      <node nodetype="[selector]" name="either">
        <node nodetype="countDown" name="spent"><property name="count" value="0"/></node>
        <node nodetype="[sequence]" name="both">
          <node nodetype="countDown" name="twice"><property name="count" value="2"/></node>
          <node nodetype="[reference]"><property name="reference" value="2"/></node>
        </node>
      </node>
    </behaviortree>
    <behaviortree uid="2" name="shared">
      <node nodetype="countDown" name="once"><property name="count" value="1"/></node>
    </behaviortree>
  </behaviortrees>
</data>)";

int main()
{
    QLoggingCategory::setFilterRules(QStringLiteral("bough.debug=false"));
    auto *brain = new btBrain(QString::fromUtf8(document));
    btNode *tree = brain->getBehaviorTree(1);
    if (!tree || brain->behaviorTreesCount() != 2 || brain->name() != QLatin1String("consumer")) {
        std::printf("bough consumer: the document was not read\n");
        return 1;
    }

    // First run: "spent" fails, "twice" and the shared "once" succeed.
    // Second run: "once" is spent, so both composites fail. Third run: the
    // character has stopped thinking.
    btCharacter character;
    const bool first = tree->runBehavior(&character);
    const bool second = tree->runBehavior(&character);
    character.stopThinking();
    const bool third = tree->runBehavior(&character);

    // The refused third run is not counted; the shared "once" ran twice.
    const QList<btShapeEntry> shape = btTreeShape(tree);
    quint64 onceRuns = 0;
    for (const btShapeEntry &entry : shape) {
        if (entry.name == QLatin1String("once"))
            onceRuns = entry.node->statistics().runs;
    }
    const btNodeStatistics root = tree->statistics();
    const bool counted = root.runs == 2 && root.successes == 1 && root.failures == 1 && onceRuns == 2;
    const QString dot = btTreesAsDot(brain);
    const bool exported = dot.contains(QLatin1String("cluster_1")) && dot.contains(QLatin1String("cluster_2"));
    delete brain;

    std::printf("bough consumer: runs %s %s %s, counted %s, exported %s\n", first ? "true" : "false",
                second ? "true" : "false", third ? "true" : "false", counted ? "yes" : "no", exported ? "yes" : "no");
    return first && !second && !third && counted && exported ? 0 : 1;
}

#include "main.moc"
