// The factory's registry and how it makes nodes from prototypes.
#include <QtTest>

#include "btfactory.h"
#include "btglobal.h"
#include "btnode.h"
#include "btselectornode.h"
#include "btsequencenode.h"
#include "debuglines.h"
#include "recordingnode.h"

// Registered twice by the test; only the second instance stays reachable.
class twiceRegisteredNode : public recordingNode
{
    Q_OBJECT
public:
    // Makes the constructor visible to the meta-object. newObject() refuses a type without an
    // invokable default constructor, as the noDefaultConstructorNode row further down shows.
    Q_INVOKABLE twiceRegisteredNode() = default;
};

// The slots share the one factory that instance() returns, so an entry filed or a prototype
// changed by one test is still there for the next. A test that edits a shared prototype has to
// undo it.
class tst_btFactory : public QObject
{
    Q_OBJECT
private slots:
    void init();

    void builtInComposites_data();
    void builtInComposites();
    void staticRegistrationRanBeforeMain();
    void registrationReplacesTheEntry();
    void newObjectMakesAFreshInstance();
    void newObjectGivesEveryNodeItsOwnType();
    void newObjectWithoutANode_data();
    void newObjectWithoutANode();
    void childWeightsMetaType();
};

void tst_btFactory::init()
{
    // Must be set in init(), because Qt drops the setting when a test function ends. It covers
    // warnings only; debug messages are checked through DebugLines and ignoreMessage().
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

void tst_btFactory::builtInComposites_data()
{
    // An empty className means that the lookup must return null.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("className");
    QTest::newRow("selector") << "[selector]" << "btSelectorNode";
    QTest::newRow("sequence") << "[sequence]" << "btSequenceNode";
    // The composites are filed under their bracketed keys alone, so their class names must find
    // nothing.
    QTest::newRow("selector by class name") << "btSelectorNode" << "";
    QTest::newRow("sequence by class name") << "btSequenceNode" << "";
    QTest::newRow("unknown key") << "nothingRegistered" << "";
}

void tst_btFactory::builtInComposites()
{
    QFETCH(QString, key);
    QFETCH(QString, className);

    btNodeType *prototype = btFactory::instance()->getRegisteredNodeType(key);
    if (className.isEmpty()) {
        QCOMPARE(prototype, nullptr);
        return;
    }
    QVERIFY(prototype);
    QCOMPARE(QString::fromLatin1(prototype->metaObject()->className()), className);
    // The registered prototype carries the composite category, while an instance fresh from
    // newObject() reports UnusableNodeType.
    QCOMPARE(prototype->type(), btNodeType::CompositeNodeType);
    QCOMPARE(prototype->parentNode(), nullptr);
    QCOMPARE(btFactory::instance(), btFactory::instance());
}

void tst_btFactory::staticRegistrationRanBeforeMain()
{
    // No test here registers these two types, so finding them shows that their entries were made
    // during static initialisation. The cast also fails on null, so it covers a missing entry as
    // well.
    btNodeType *prototype = btFactory::instance()->getRegisteredNodeType(QStringLiteral("recordingNode"));
    QVERIFY(qobject_cast<recordingNode *>(prototype));
    QVERIFY(btFactory::instance()->getRegisteredNodeType(QStringLiteral("noDefaultConstructorNode")));
}

void tst_btFactory::registrationReplacesTheEntry()
{
    const QString again = QStringLiteral(
        "node type \"twiceRegisteredNode\" registered again: the new prototype replaces the earlier one");
    // Both objects exist at the same time, so their addresses differ and the pointer comparisons
    // below can tell which one is filed.
    auto *first = new twiceRegisteredNode();
    auto *second = new twiceRegisteredNode();
    DebugLines debug;
    Registration<twiceRegisteredNode> firstRegistration(first);
    QCOMPARE(btFactory::instance()->getRegisteredNodeType(QStringLiteral("twiceRegisteredNode")), first);
    QCOMPARE(debug.lines(), QStringList{});
    // Has to come before the registration that prints the line. The test also fails if the
    // announced message never arrives.
    QTest::ignoreMessage(QtDebugMsg, again.toUtf8().constData());
    Registration<twiceRegisteredNode> secondRegistration(second);
    QCOMPARE(btFactory::instance()->getRegisteredNodeType(QStringLiteral("twiceRegisteredNode")), second);
    QCOMPARE(debug.lines(), QStringList{again});

    // Filed under the most derived class name, even through a base pointer.
    QTest::ignoreMessage(QtDebugMsg, again.toUtf8().constData());
    // Puts first back in the registry. This leaves second unregistered, so the test can delete it
    // at the end without leaving a dangling entry.
    btFactory::instance()->registerNodeType(static_cast<btNodeType *>(first));
    QCOMPARE(btFactory::instance()->getRegisteredNodeType(QStringLiteral("twiceRegisteredNode")), first);
    // The prototype that is already there, registered once more, replaces
    // nothing.
    btFactory::instance()->registerNodeType(first);
    // Four registrations give two lines: the first finds no earlier entry, the second and third
    // each replace a different object, and the fourth files the object that is already there.
    QCOMPARE(debug.lines(), (QStringList{again, again}));
    QCOMPARE(btFactory::instance()->getRegisteredNodeType(QStringLiteral("recordingNode"))->metaObject(),
             &recordingNode::staticMetaObject);
    // The factory let go of it and does not delete it.
    delete second;
}

void tst_btFactory::newObjectMakesAFreshInstance()
{
    btFactory *factory = btFactory::instance();
    btNodeType *prototype = factory->getRegisteredNodeType(QStringLiteral("[sequence]"));
    // Marks the shared prototype with a dynamic property and a name, which would show up below if
    // newObject() copied it.
    prototype->setProperty("repeat", QStringLiteral("int"));
    prototype->setName(QStringLiteral("the sequence"));

    std::unique_ptr<btNode> node(factory->newObject(QStringLiteral("[sequence]")));
    QVERIFY(node);
    btNodeType *type = node->type();
    QVERIFY(qobject_cast<btSequenceNode *>(type));
    QVERIFY(type != prototype);
    // The type is tied to its node twice: by the node model's own pointer and by QObject
    // ownership, through which deleting the node deletes the type.
    QCOMPARE(type->parentNode(), node.get());
    QCOMPARE(type->parent(), node.get());
    // Neither the prototype's category nor its parameters nor its strings.
    QCOMPARE(type->type(), btNodeType::UnusableNodeType);
    QVERIFY(type->dynamicPropertyNames().isEmpty());
    QVERIFY(type->name().isEmpty());
    QVERIFY(node->name().isEmpty());
    QVERIFY(node->description().isEmpty());
    QCOMPARE(node->parentNode(), nullptr);
    QCOMPARE(node->parent(), nullptr);
    QCOMPARE(node->childCount(), 0);

    // Setting an invalid QVariant removes a dynamic property, so the shared prototype is left
    // without the marks.
    prototype->setProperty("repeat", QVariant());
    prototype->setName(QString());
}

void tst_btFactory::newObjectGivesEveryNodeItsOwnType()
{
    btFactory *factory = btFactory::instance();
    std::unique_ptr<btNode> first(factory->newObject(QStringLiteral("recordingNode")));
    std::unique_ptr<btNode> second(factory->newObject(QStringLiteral("recordingNode")));
    QVERIFY(first && second);
    QVERIFY(qobject_cast<recordingNode *>(first->type()));
    QVERIFY(first->type() != second->type());
    // Two calls and one prototype make three separate objects, so state such as the stop flag
    // cannot leak between nodes.
    QVERIFY(first->type() != factory->getRegisteredNodeType(QStringLiteral("recordingNode")));

    first->type()->setStopFlag(true);
    QCOMPARE(second->type()->stopFlag(), false);
}

void tst_btFactory::newObjectWithoutANode_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("line");
    // The two rows fail at different stages: the first key has no entry, while the second is
    // registered but its prototype's class cannot be constructed through the meta-object.
    QTest::newRow("key not registered") << "nothingRegistered" << "unknown node type \"nothingRegistered\": no node made";
    QTest::newRow("no invokable default constructor")
        << "noDefaultConstructorNode"
        << "node type \"noDefaultConstructorNode\" has no invokable default constructor: no node made";
}

void tst_btFactory::newObjectWithoutANode()
{
    QFETCH(QString, key);
    QFETCH(QString, line);

    // Taken before the call, so the comparison at the end shows that a failed newObject() leaves
    // no extra recordingNode behind.
    const int alive = recordingNode::alive;
    DebugLines debug;
    QTest::ignoreMessage(QtDebugMsg, line.toUtf8().constData());
    QCOMPARE(btFactory::instance()->newObject(key), nullptr);
    QCOMPARE(debug.lines(), QStringList{line});
    QCOMPARE(recordingNode::alive, alive);
}

void tst_btFactory::childWeightsMetaType()
{
    // The registration must come before the lookup by name, since fromName() finds only registered
    // types. Calling it again is harmless and yields the same id.
    const int id = btRegisterChildWeights();
    QCOMPARE(btRegisterChildWeights(), id);
    const QMetaType named = QMetaType::fromName("btChildWeights");
    QVERIFY(named.isValid());
    QCOMPARE(named, QMetaType::fromType<btChildWeights>());
    QCOMPARE(named.id(), id);
}

QTEST_GUILESS_MAIN(tst_btFactory)
#include "tst_btfactory.moc"
