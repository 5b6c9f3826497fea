// The node model: node types, nodes, characters, and how a node runs.
#include <QMetaEnum>
#include <QMetaProperty>
#include <QPointer>
#include <QtTest>

#include "btbrain.h"
#include "btcharacter.h"
#include "btnode.h"
#include "btnodetype.h"
#include "debuglines.h"
#include "recordingnode.h"

using DescriptionTable = QHash<QString, QString>;

// Notes, at every appendingChild, whether the new child is already in place
// and whether its own parent pointer is still unset.
class hookStateProbe : public btNodeType
{
    Q_OBJECT
public:
    // Runs while the parent node is adding a child. The type reaches that child only through its
    // own node and the index, so what it records is the state of the list at that moment.
    void appendingChild(int index) override
    {
        btNode *child = parentNode()->child(index);
        // Gives entries such as "0 first parent unset". A dash stands in for the name when the
        // index leads to no child.
        seen.append(QStringLiteral("%1 %2 %3")
                        .arg(index)
                        .arg(child ? child->name() : QStringLiteral("-"))
                        .arg(child && child->parentNode() == parentNode() ? "parent set" : "parent unset"));
    }
    QStringList seen;
};

// Most trees here come from makeRecordingNode(), whose node types write each hook call to the
// static recordingNode::log. Tests that compare the log clear it once their setup is done, so that
// only the calls under test remain.
class tst_btNode : public QObject
{
    Q_OBJECT
private slots:
    void init();

    void metaObjectDeclarations_data();
    void metaObjectDeclarations();
    void nodeTypeEnumeration();
    void nodeTypeConstructors();
    void nodeTypeStartState();
    void propertyDescriptions_data();
    void propertyDescriptions();

    void childOutsideTheList_data();
    void childOutsideTheList();
    void childHooks_data();
    void childHooks();
    void hookSeesChildInPlaceBeforeItsParentIsSet();
    void removedChildKeepsItsParent();
    void constructorAttachesTypeAndParent();
    void rowAndColumnCount();
    void setTypeReplacesAndDeletesTheOldType();
    void descriptionIsNeverNull();

    void runBehavior_data();
    void runBehavior();
    void deletingARootDeletesTheTree();

    void character();
};

void tst_btNode::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    // The log is static and outlives a test function, so entries of the previous test or data row
    // would otherwise still be in it.
    recordingNode::log.clear();
}

void tst_btNode::metaObjectDeclarations_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("typeName");

    QTest::newRow("node type name") << "btNodeType" << "name" << "QString";
    QTest::newRow("node type description") << "btNodeType" << "description" << "QString";
    QTest::newRow("node type category") << "btNodeType" << "type" << "btNodeType::nodeType";
    QTest::newRow("node type class name") << "btNodeType" << "className" << "QString";
    QTest::newRow("node name") << "btNode" << "name" << "QString";
    QTest::newRow("node description") << "btNode" << "description" << "QString";
    QTest::newRow("brain name") << "btBrain" << "name" << "QString";
    QTest::newRow("brain description") << "btBrain" << "description" << "QString";
}

void tst_btNode::metaObjectDeclarations()
{
    QFETCH(QString, className);
    QFETCH(QString, property);
    QFETCH(QString, typeName);

    btNodeType type;
    btNode node;
    btBrain brain(QStringLiteral("<data/>"));
    // All three objects are built for each row, and the className column picks the one to examine.
    QHash<QString, QObject *> objects{{"btNodeType", &type}, {"btNode", &node}, {"btBrain", &brain}};
    QObject *object = objects.value(className);
    const QMetaObject *meta = object->metaObject();
    const int index = meta->indexOfProperty(property.toUtf8().constData());
    // indexOfProperty() gives -1 for an unknown name and an index below the offset for an
    // inherited property. Both fail here, so the class must declare the property itself.
    QVERIFY(index >= meta->propertyOffset());
    const QMetaProperty declared = meta->property(index);
    QCOMPARE(QString::fromLatin1(declared.typeName()), typeName);
    QVERIFY(declared.isReadable());
    QVERIFY(declared.isWritable());

    // Written through the property, read back through the accessor.
    const QVariant value = property == QLatin1String("type") ? QVariant::fromValue(btNodeType::DecoratorNodeType)
                                                             : QVariant(QStringLiteral("written"));
    // setProperty() returns true only for a declared property that accepts the value. With an
    // undeclared name it would add a dynamic property and return false.
    QVERIFY(object->setProperty(property.toUtf8().constData(), value));
    QCOMPARE(object->property(property.toUtf8().constData()), value);
    // Reading through the typed accessor shows that the property and the C++ getter share the same
    // state.
    if (property == QLatin1String("type"))
        QCOMPARE(type.type(), btNodeType::DecoratorNodeType);
    if (property == QLatin1String("className"))
        QCOMPARE(type.className(), QStringLiteral("written"));
    if (className == QLatin1String("btNode") && property == QLatin1String("name"))
        QCOMPARE(node.name(), QStringLiteral("written"));
    if (className == QLatin1String("btBrain") && property == QLatin1String("description"))
        QCOMPARE(brain.description(), QStringLiteral("written"));
}

void tst_btNode::nodeTypeEnumeration()
{
    const QMetaEnum categories = QMetaEnum::fromType<btNodeType::nodeType>();
    QCOMPARE(QString::fromLatin1(categories.scope()), QStringLiteral("btNodeType"));
    const QStringList names{"UnusableNodeType", "ActionNodeType", "CompositeNodeType",
                            "ConditionNodeType", "ReferenceNodeType", "DecoratorNodeType"};
    // The count catches an added category, and the loop pins the values: they run from 0 for
    // UnusableNodeType to 5 for DecoratorNodeType without gaps, so inserting one in the middle
    // fails.
    QCOMPARE(categories.keyCount(), names.size());
    for (int value = 0; value < names.size(); ++value)
        QCOMPARE(QString::fromLatin1(categories.valueToKey(value)), names.at(value));
}

void tst_btNode::nodeTypeConstructors()
{
    const QMetaObject &meta = btNodeType::staticMetaObject;
    QStringList signatures;
    // The meta-object lists only constructors marked as invokable, so this is the set that can be
    // used without knowing the C++ type.
    for (int i = 0; i < meta.constructorCount(); ++i)
        signatures.append(QString::fromLatin1(meta.constructor(i).methodSignature()));
    // Sorting makes the comparison independent of the order in which the constructors are
    // declared.
    signatures.sort();
    QCOMPARE(signatures, (QStringList{"btNodeType()", "btNodeType(QObject*)"}));

    // The argument is not used: the object never gets a QObject parent.
    QObject owner;
    QObject *made = meta.newInstance(Q_ARG(QObject *, &owner));
    QVERIFY(made);
    QCOMPARE(made->parent(), nullptr);
    // Since the object has no parent, whoever made it has to delete it, even though an owner was
    // passed in.
    delete made;
    btNodeType direct(&owner);
    QCOMPARE(direct.parent(), nullptr);
    QVERIFY(owner.children().isEmpty());
}

void tst_btNode::nodeTypeStartState()
{
    btNodeType type;
    QVERIFY(type.name().isEmpty());
    QVERIFY(type.description().isEmpty());
    QVERIFY(type.className().isEmpty());
    QVERIFY(type.getPropertyDescriptions().isEmpty());
    QCOMPARE(type.stopFlag(), false);
    QCOMPARE(type.parentNode(), nullptr);
    QCOMPARE(type.type(), btNodeType::UnusableNodeType);
    QVERIFY(type.dynamicPropertyNames().isEmpty());

    btCharacter character;
    // On the bare base class run() reports failure and copy() hands back null, so a caller must be
    // ready for both.
    QCOMPARE(type.run(&character), false);
    QCOMPARE(type.copy(), nullptr);

    type.setStopFlag(true);
    QCOMPARE(type.stopFlag(), true);
    type.setStopFlag(false);
    QCOMPARE(type.stopFlag(), false);
}

void tst_btNode::propertyDescriptions_data()
{
    // Each step is "set name text", "rename new old text" or "remove name".
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<DescriptionTable>("table");

    using Table = DescriptionTable;
    // Everything after the name is the text, so it may hold spaces: this step stores "how often"
    // under "repeat".
    QTest::newRow("set") << QStringList{"set repeat how often"} << Table{{"repeat", "how often"}};
    QTest::newRow("set twice keeps the last") << QStringList{"set repeat a", "set repeat b"} << Table{{"repeat", "b"}};
    QTest::newRow("rename moves the entry")
        << QStringList{"set repeat a", "rename count repeat b"} << Table{{"count", "b"}};
    // The new entry is stored before the old name is removed. With both names equal, "repeat"
    // first becomes "b" and is then removed, which leaves an empty table.
    QTest::newRow("rename onto itself leaves nothing")
        << QStringList{"set repeat a", "rename repeat repeat b"} << Table{};
    // Removing the absent old name does nothing, so the rename acts like a plain set.
    QTest::newRow("rename of a missing name adds")
        << QStringList{"rename count repeat b"} << Table{{"count", "b"}};
    QTest::newRow("remove") << QStringList{"set repeat a", "set message m", "remove repeat"}
                            << Table{{"message", "m"}};
    QTest::newRow("remove of a missing name") << QStringList{"remove repeat"} << Table{};
}

void tst_btNode::propertyDescriptions()
{
    QFETCH(QStringList, steps);
    // The alias is needed here: QFETCH is a macro, and the comma in QHash<QString, QString> would
    // split its argument.
    QFETCH(DescriptionTable, table);

    btNodeType type;
    for (const QString &step : steps) {
        const QStringList words = step.split(QLatin1Char(' '));
        if (words[0] == QLatin1String("set"))
            type.setPropertyDescription(words[1], words.mid(2).join(QLatin1Char(' ')));
        else if (words[0] == QLatin1String("rename"))
            type.setPropertyDescription(words[1], words[2], words.mid(3).join(QLatin1Char(' ')));
        else
            type.removePropertyDescription(words[1]);
    }
    QCOMPARE(type.getPropertyDescriptions(), table);
    for (auto entry = table.cbegin(); entry != table.cend(); ++entry)
        QCOMPARE(type.getPropertyDescription(entry.key()), entry.value());
    // A name without a description yields an empty string, which looks the same as an empty
    // description.
    QCOMPARE(type.getPropertyDescription(QStringLiteral("missing")), QString());
}

void tst_btNode::childOutsideTheList_data()
{
    QTest::addColumn<int>("row");
    // The parent has two children in rows 0 and 1, so 2 is the first row past the end. Each of
    // these rows must give null instead of an out-of-range access.
    QTest::newRow("minus one") << -1;
    QTest::newRow("child count") << 2;
    QTest::newRow("far beyond") << 100;
}

void tst_btNode::childOutsideTheList()
{
    QFETCH(int, row);
    std::unique_ptr<btNode> parent(makeRecordingNode(QStringLiteral("p")));
    makeRecordingNode(QStringLiteral("a"), parent.get());
    makeRecordingNode(QStringLiteral("b"), parent.get());
    QCOMPARE(parent->child(row), nullptr);
}

void tst_btNode::childHooks_data()
{
    // Operations: "append x", "insert i x", "remove i", "removeNode x" (x
    // by name, "stranger" being a node that is not a child).
    QTest::addColumn<QStringList>("operations");
    QTest::addColumn<QStringList>("children");
    QTest::addColumn<QStringList>("hooks");

    // A log entry holds the parent's name, the hook, the row and the child's name. Row 3 is the
    // child count before the append.
    QTest::newRow("append to three children")
        << QStringList{"append d"} << QStringList{"a", "b", "c", "d"} << QStringList{"p appending 3 d"};
    // Inserting uses the same appending hook as appending does; only the row tells them apart.
    QTest::newRow("insert at the front")
        << QStringList{"insert 0 d"} << QStringList{"d", "a", "b", "c"} << QStringList{"p appending 0 d"};
    QTest::newRow("insert in the middle")
        << QStringList{"insert 2 d"} << QStringList{"a", "b", "d", "c"} << QStringList{"p appending 2 d"};
    // The hook still finds b in row 1, so it runs before the child leaves the list. Afterwards
    // that row would hold c.
    QTest::newRow("remove by row")
        << QStringList{"remove 1"} << QStringList{"a", "c"} << QStringList{"p removing 1 b"};
    // The row is not checked before the hook is called, so a type that overrides the hook must
    // expect an index that leads to no child.
    QTest::newRow("remove a row outside calls the hook all the same")
        << QStringList{"remove 5"} << QStringList{"a", "b", "c"} << QStringList{"p removing 5 -"};
    QTest::newRow("remove by node")
        << QStringList{"removeNode c"} << QStringList{"a", "b"} << QStringList{"p removing 2 c"};
    // Here the row is looked up from the node first, and without a match nothing else happens.
    QTest::newRow("remove a stranger: no change, no hook")
        << QStringList{"removeNode stranger"} << QStringList{"a", "b", "c"} << QStringList{};
}

void tst_btNode::childHooks()
{
    QFETCH(QStringList, operations);
    QFETCH(QStringList, children);
    QFETCH(QStringList, hooks);

    std::unique_ptr<btNode> parent(makeRecordingNode(QStringLiteral("p")));
    QHash<QString, btNode *> nodes;
    for (const QString &name : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")})
        nodes.insert(name, makeRecordingNode(name, parent.get()));
    // Never attached to the parent, so it keeps an owner of its own for the whole test.
    std::unique_ptr<btNode> stranger(makeRecordingNode(QStringLiteral("stranger")));
    nodes.insert(QStringLiteral("stranger"), stranger.get());
    // Owns d until an append or insert hands it over. After a removal it owns the removed child
    // instead.
    std::unique_ptr<btNode> extra(makeRecordingNode(QStringLiteral("d")));
    nodes.insert(QStringLiteral("d"), extra.get());
    // Attaching a, b and c has already called the appending hook, and those entries are not part
    // of the expected list.
    recordingNode::log.clear();

    for (const QString &operation : operations) {
        const QStringList words = operation.split(QLatin1Char(' '));
        if (words[0] == QLatin1String("append")) {
            // release() gives up ownership at the moment the parent takes it, so d is not deleted
            // twice.
            parent->appendChild(extra.release());
        } else if (words[0] == QLatin1String("insert")) {
            parent->insertChild(words[1].toInt(), extra.release());
        } else if (words[0] == QLatin1String("remove")) {
            // Fetched before the removal, because afterwards the row leads to the next child or to
            // none. For row 5 it is null, and there is nothing to take over.
            btNode *removed = parent->child(words[1].toInt());
            parent->removeChild(words[1].toInt());
            // A removed child still points to its old parent, so it is detached before extra
            // becomes its owner. The comma keeps both steps under the one condition.
            if (removed)
                removed->setParent(nullptr), extra.reset(removed);
        } else {
            btNode *removed = nodes.value(words[1]);
            // Has to be asked before the removal. The stranger already belongs to its own
            // unique_ptr, and handing it to extra as well would delete it twice.
            const bool wasChild = parent->children().contains(removed);
            parent->removeChild(removed);
            if (wasChild)
                removed->setParent(nullptr), extra.reset(removed);
        }
    }

    QStringList names;
    for (btNode *child : parent->children())
        names.append(child->name());
    QCOMPARE(names, children);
    QCOMPARE(parent->childCount(), children.size());
    QCOMPARE(recordingNode::log, hooks);
    // Once the operation is over, both parent pointers of each remaining child must lead back to
    // this parent, including those of a newly added one.
    for (int i = 0; i < parent->childCount(); ++i) {
        QCOMPARE(parent->child(i)->parentNode(), parent.get());
        QCOMPARE(parent->child(i)->parent(), parent.get());
    }
}

void tst_btNode::hookSeesChildInPlaceBeforeItsParentIsSet()
{
    // The node takes ownership of the probe, so it is allocated on the heap and not deleted here.
    // The same goes for the two children.
    auto *probe = new hookStateProbe();
    btNode parent(probe, nullptr);
    auto *first = new btNode();
    first->setName(QStringLiteral("first"));
    parent.appendChild(first);
    auto *front = new btNode();
    front->setName(QStringLiteral("front"));
    parent.insertChild(0, front);

    // Both entries have index 0: the first child went into an empty list, and the second was
    // inserted in front of it, which moves "first" to row 1.
    QCOMPARE(probe->seen, (QStringList{"0 first parent unset", "0 front parent unset"}));
    QCOMPARE(parent.child(0), front);
    QCOMPARE(front->parentNode(), &parent);
    QCOMPARE(first->row(), 1);
}

void tst_btNode::removedChildKeepsItsParent()
{
    std::unique_ptr<btNode> parent(makeRecordingNode(QStringLiteral("p")));
    btNode *child = makeRecordingNode(QStringLiteral("a"), parent.get());
    // Removal only takes the child out of the list. Its QObject parent is still p, so p would
    // delete it on destruction unless it is detached or given to another node.
    parent->removeChild(0);
    QCOMPARE(parent->childCount(), 0);
    QCOMPARE(child->parentNode(), parent.get());
    QCOMPARE(child->parent(), parent.get());

    std::unique_ptr<btNode> other(makeRecordingNode(QStringLiteral("q")));
    // Adding the child to another node replaces both parent pointers, so no detaching is needed in
    // between and q becomes the owner.
    other->appendChild(child);
    QCOMPARE(child->parentNode(), other.get());
    QCOMPARE(child->parent(), other.get());
}

void tst_btNode::constructorAttachesTypeAndParent()
{
    std::unique_ptr<btNode> parent(makeRecordingNode(QStringLiteral("p")));
    recordingNode::log.clear();
    auto *type = new recordingNode();
    // The constructor does the work of setType() and of appendChild() on the parent, so the child
    // must not be appended again.
    auto *child = new btNode(type, parent.get());

    QCOMPARE(type->parentNode(), child);
    QCOMPARE(type->parent(), child);
    QCOMPARE(child->parentNode(), parent.get());
    QCOMPARE(child->parent(), parent.get());
    QCOMPARE(parent->child(0), child);
    // The entry ends in a space because the new node has no name yet when the constructor calls
    // the hook.
    QCOMPARE(recordingNode::log, QStringList{"p appending 0 "});

    btNode bare;
    QCOMPARE(bare.type(), nullptr);
    QCOMPARE(bare.parentNode(), nullptr);
    QCOMPARE(bare.parent(), nullptr);
}

void tst_btNode::rowAndColumnCount()
{
    std::unique_ptr<btNode> root(makeRecordingNode(QStringLiteral("root")));
    makeRecordingNode(QStringLiteral("a"), root.get());
    makeRecordingNode(QStringLiteral("b"), root.get());
    btNode *third = makeRecordingNode(QStringLiteral("c"), root.get());

    // A root has no list to look itself up in and answers 0, the same as a first child, so row()
    // alone does not identify a root.
    QCOMPARE(root->row(), 0);
    QCOMPARE(third->row(), 2);
    QCOMPARE(root->child(1)->row(), 1);
    QCOMPARE(root->columnCount(), 3);
    // Node c has no children, yet it answers 3 as well: the number matches its parent's child
    // count, not its own.
    QCOMPARE(third->columnCount(), 3);
}

void tst_btNode::setTypeReplacesAndDeletesTheOldType()
{
    btNode node;
    // A QPointer turns null when its object is destroyed, which lets the test observe the deletion
    // without touching freed memory.
    QPointer<btNodeType> first = new btNodeType();
    node.setType(first);
    QCOMPARE(node.type(), first.data());
    QCOMPARE(first->parentNode(), &node);
    QCOMPARE(first->parent(), &node);

    QPointer<btNodeType> second = new btNodeType();
    node.setType(second);
    // No event loop has run since setType(), so the old type is deleted at once, not deferred. A
    // pointer to it must not be used after the call.
    QVERIFY(first.isNull());
    QCOMPARE(node.type(), second.data());
    QCOMPARE(second->parentNode(), &node);
    QCOMPARE(second->parent(), &node);
}

void tst_btNode::descriptionIsNeverNull()
{
    btNode node;
    QVERIFY(node.description().isEmpty());
    QVERIFY(!node.description().isNull());
    // A null string goes in and an empty but non-null one comes out, so callers can rely on
    // isNull() being false for a description.
    node.setDescription(QString());
    QVERIFY(!node.description().isNull());
    node.setDescription(QStringLiteral("guards the door"));
    QCOMPARE(node.description(), QStringLiteral("guards the door"));
    QVERIFY(node.name().isEmpty());
}

void tst_btNode::runBehavior_data()
{
    QTest::addColumn<bool>("hasType");
    QTest::addColumn<bool>("typeResult");
    QTest::addColumn<bool>("thinking");
    QTest::addColumn<bool>("result");
    // The last column is how often the type's run() must have been called, which separates a
    // failing run from one that never took place.
    QTest::addColumn<int>("runs");

    QTest::newRow("succeeding type") << true << true << true << true << 1;
    QTest::newRow("failing type") << true << false << true << false << 1;
    // A node without a type has nothing to do and counts as a success.
    QTest::newRow("no type succeeds") << false << false << true << true << 0;
    QTest::newRow("stopped character, succeeding type") << true << true << false << false << 0;
    // Compared with the row for a missing type, this shows that the stop request wins: the
    // character is checked before a missing type can count as success.
    QTest::newRow("stopped character, no type") << false << false << false << false << 0;
}

void tst_btNode::runBehavior()
{
    QFETCH(bool, hasType);
    QFETCH(bool, typeResult);
    QFETCH(bool, thinking);
    QFETCH(bool, result);
    QFETCH(int, runs);

    btNode node;
    // Made even for the rows without a type, so that its run counter can be read at the end. The
    // node owns it only after setType(); otherwise the test deletes it.
    auto *type = new recordingNode();
    type->result = typeResult;
    if (hasType)
        node.setType(type);
    btCharacter character;
    if (!thinking)
        character.stopThinking();

    DebugLines debug;
    if (!thinking)
        QTest::ignoreMessage(QtDebugMsg, "character requested stopping");
    QCOMPARE(node.runBehavior(&character), result);
    QCOMPARE(type->runs.load(), runs);
    // The stop line is printed exactly once, and a thinking character causes no output.
    QCOMPARE(debug.lines(), thinking ? QStringList() : QStringList{"character requested stopping"});
    if (!hasType)
        delete type;
}

void tst_btNode::deletingARootDeletesTheTree()
{
    // The counter is static and may not start at zero, so the test compares differences: five
    // nodes add five to it, and deleting the root must take all five away.
    const int before = recordingNode::alive;
    btNode *root = makeRecordingNode(QStringLiteral("root"));
    btNode *a = makeRecordingNode(QStringLiteral("a"), root);
    makeRecordingNode(QStringLiteral("a1"), a);
    makeRecordingNode(QStringLiteral("a2"), a);
    makeRecordingNode(QStringLiteral("b"), root);
    QCOMPARE(recordingNode::alive - before, 5);

    // Children go first, in list order, while their parent is still whole.
    QStringList destroyed;
    // findChildren() searches the whole subtree but leaves out the root itself, which is why the
    // root gets its own connection.
    const QList<btNode *> all = root->findChildren<btNode *>();
    for (btNode *node : all) {
        const QString name = node->name();
        // The name is captured by value because destroyed is emitted from the QObject destructor,
        // when the btNode part and its name are already gone.
        connect(node, &QObject::destroyed, this, [&destroyed, name] { destroyed.append(name); });
    }
    connect(root, &QObject::destroyed, this, [&destroyed] { destroyed.append(QStringLiteral("root")); });

    delete root;
    QCOMPARE(recordingNode::alive - before, 0);
    // A plain QObject emits destroyed before it deletes its children, which would put "root"
    // first. The order here needs btNode to delete its children in its own destructor: a1 and a2
    // go before a, then b, then the root.
    QCOMPARE(destroyed, (QStringList{"a1", "a2", "a", "b", "root"}));
}

void tst_btNode::character()
{
    btCharacter character;
    QCOMPARE(character.parent(), nullptr);
    QCOMPARE(character.continueThinking(), true);
    character.stopThinking();
    QCOMPARE(character.continueThinking(), false);
    // Stopping twice is undone by a single start, so this is a flag and not a counter.
    character.stopThinking();
    QCOMPARE(character.continueThinking(), false);
    character.startThinking();
    QCOMPARE(character.continueThinking(), true);

    const QMetaObject &meta = btCharacter::staticMetaObject;
    // An offset counts the inherited entries, so equal numbers mean that btCharacter adds no
    // signals, slots, invokable methods or properties of its own.
    QCOMPARE(meta.methodCount(), meta.methodOffset());
    QCOMPARE(meta.propertyCount(), meta.propertyOffset());
}

// Runs the slots under a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(tst_btNode)
#include "tst_btnode.moc"
