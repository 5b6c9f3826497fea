/*
 * Makes behaviour tree nodes from prototypes kept by key and sets their parameters from document
 * elements or plain text. A definition element gives a prototype its category and declares its
 * parameters, each holding the name of its data type. A new node made from an element copies both,
 * and setting a parameter replaces that name by a converted value, so prototypes must be
 * registered and defined before such nodes are made. A reference makes no node for itself: it
 * hangs another tree's root below the referring node, after checks for cycles and depth.
 */
#include "btfactory.h"

#include <QDomElement>
#include <QMetaMethod>
#include <QMetaObject>
#include <QSet>
#include <QVariant>

#include <algorithm>

#include "btbrain.h"
#include "btdocumentreading.h"
#include "btnode.h"
#include "btnodetype.h"
#include "btselectornode.h"
#include "btsequencenode.h"

namespace {

btFactory *m_instance = nullptr;

constexpr btReadingProblem::Severity error = btReadingProblem::Error;
constexpr btReadingProblem::Severity warning = btReadingProblem::Warning;

// The texts Qt reads as a bool on purpose; it reads every other text too.
bool isBoolText(const QString &text)
{
    for (const char *accepted : {"true", "false", "1", "0"}) {
        if (text.compare(QLatin1String(accepted), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// "\"text\"", for names in debug lines.
// Making a value of these types aborts the program while no GUI
// application exists, as it does while a document is checked or a batch
// run's document is read, and no text converts to them anyway: the reader
// never makes one.
bool needsGuiApplication(const QMetaType &dataType)
{
    const int id = dataType.id();
    return id == QMetaType::QPixmap || id == QMetaType::QBitmap || id == QMetaType::QCursor;
}

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// The match is exact and case-sensitive, so "Action" or a missing category gives UnusableNodeType.
btNodeType::nodeType categoryOf(const QString &category)
{
    if (category == QLatin1String("action"))
        return btNodeType::ActionNodeType;
    if (category == QLatin1String("condition"))
        return btNodeType::ConditionNodeType;
    if (category == QLatin1String("composite"))
        return btNodeType::CompositeNodeType;
    if (category == QLatin1String("decorator"))
        return btNodeType::DecoratorNodeType;
    if (category == QLatin1String("reference"))
        return btNodeType::ReferenceNodeType;
    return btNodeType::UnusableNodeType;
}

// Whether attaching top below node would make a tree contain itself: top
// reaches node, or one of the nodes above it. The walk up follows parent
// pointers rather than child lists because a decorated node waits, taken out
// of its parent's children, until the reader puts it below its decorators;
// its parent pointer still names the node it will end up below.
bool closesCycle(btNode *top, btNode *node)
{
    // Collects node and its ancestors. The contains() test ends the walk even if the parent
    // pointers should run in a circle.
    QSet<btNode *> above;
    for (btNode *up = node; up && !above.contains(up); up = up->parentNode())
        above.insert(up);

    // Searches down from top with a list instead of recursion, so a deep tree does not use up the
    // call stack. If top is the root of the tree that node stands in, it is found in above at the
    // first step.
    QList<btNode *> pending{top};
    QSet<btNode *> seen;
    while (!pending.isEmpty()) {
        btNode *visited = pending.takeLast();
        if (above.contains(visited))
            return true;
        // Trees can share a referenced root, so a node may be reached by several ways; its
        // children are searched once.
        if (seen.contains(visited))
            continue;
        seen.insert(visited);
        const int count = visited->childCount();
        for (int i = 0; i < count; ++i)
            pending.append(visited->child(i));
    }
    return false;
}

} // namespace

// These two prototypes are stored under bracketed keys rather than their class names. Their
// category is set here because newObject() copies it from the prototype to each node it makes from
// an element.
btFactory::btFactory()
    : QObject(nullptr)
{
    btNodeType *selector = new btSelectorNode();
    selector->setNodeType(btNodeType::CompositeNodeType);
    m_nodeTypes.insert(QStringLiteral("[selector]"), selector);
    btNodeType *sequence = new btSequenceNode();
    sequence->setNodeType(btNodeType::CompositeNodeType);
    m_nodeTypes.insert(QStringLiteral("[sequence]"), sequence);
}

btFactory *btFactory::instance()
{
    if (!m_instance)
        m_instance = new btFactory();
    return m_instance;
}

// The key is the class name from the meta-object, the same text that a definition's "classname"
// must hold. Registering the same pointer again changes nothing and is silent; another pointer for
// the same class takes the entry over. The factory keeps the pointer itself, so the prototype must
// stay alive while it is registered.
void btFactory::registerNodeType(btNodeType *nodeType)
{
    if (!nodeType)
        return;
    const QString key = QString::fromLatin1(nodeType->metaObject()->className());
    btNodeType *&entry = m_nodeTypes[key];
    if (entry && entry != nodeType)
        BOUGH_DEBUG() << "node type \"" << key << "\" registered again: the new prototype replaces the earlier one";
    entry = nodeType;
}

btNodeType *btFactory::getRegisteredNodeType(QString className)
{
    return m_nodeTypes.value(className, nullptr);
}

// Finds the key by comparing meta-objects, so it works for an instance as well as for the
// prototype. If one class stands under several keys, the smallest is taken, whatever order the
// table has: of "[selector]" and "btSelectorNode" the first wins, since "[" sorts before "b". A
// class that is not registered gives its class name.
QString btFactory::keyOf(const btNodeType *type) const
{
    if (!type)
        return QString();
    const QMetaObject *meta = type->metaObject();
    QString key;
    for (auto entry = m_nodeTypes.cbegin(); entry != m_nodeTypes.cend(); ++entry) {
        if (entry.value()->metaObject() == meta && (key.isNull() || entry.key() < key))
            key = entry.key();
    }
    return key.isNull() ? QString::fromLatin1(meta->className()) : key;
}

// A failure is reported just as it is when a node is made, so asking here and then calling
// newObject() with the same failing element files the problem twice.
bool btFactory::canCreate(const QString &key, const QDomNode &element)
{
    int constructor = -1;
    return creatable(key, element, &constructor) != nullptr;
}

// Looks up the prototype and the index of its constructor without parameters, which
// createInstance() then calls. The index is written only on success. With a null element there is
// no place to name, so a failure goes to the debug output alone and is not filed as a reading
// problem.
btNodeType *btFactory::creatable(const QString &key, const QDomNode &element, int *constructor)
{
    btNodeType *prototype = m_nodeTypes.value(key, nullptr);
    if (!prototype) {
        if (element.isNull())
            BOUGH_DEBUG() << "unknown node type \"" << key << "\": no node made";
        else
            btDocumentReading::report(error, element, QStringLiteral("unknown node type %1 in ").arg(quoted(key)),
                                      QStringLiteral(": element left out"));
        return nullptr;
    }
    const QMetaObject *meta = prototype->metaObject();
    // The meta-object lists only constructors marked Q_INVOKABLE. One whose parameters all have
    // defaults is also listed in its form without parameters, so it is accepted too.
    for (int i = 0; i < meta->constructorCount(); ++i) {
        if (meta->constructor(i).parameterCount() == 0) {
            *constructor = i;
            return prototype;
        }
    }
    if (element.isNull())
        BOUGH_DEBUG() << "node type \"" << key << "\" has no invokable default constructor: no node made";
    else
        btDocumentReading::report(error, element,
                                  QStringLiteral("node type %1 has no invokable default constructor, in ").arg(quoted(key)),
                                  QStringLiteral(": element left out"));
    return nullptr;
}

// Makes a fresh object of the prototype's class; nothing is copied from the prototype here. The
// prototype is handed back through the last argument, if one is given, so that newObject() can
// copy from it without a second look-up.
btNodeType *btFactory::createInstance(const QString &key, const QDomNode &element, btNodeType **prototype)
{
    int constructor = -1;
    btNodeType *source = creatable(key, element, &constructor);
    if (!source)
        return nullptr;
    // What QMetaObject::newInstance() does once it has found the
    // constructor by its signature text; the loop above found it already.
    QObject *made = nullptr;
    // The first slot is where the generated code stores the new object; a constructor without
    // parameters needs no further slots.
    void *arguments[] = {&made};
    source->metaObject()->static_metacall(QMetaObject::CreateInstance, constructor, arguments);
    btNodeType *type = qobject_cast<btNodeType *>(made);
    // The constructor yields a plain QObject pointer, so the cast checks that it is a node type.
    // An object of another kind is deleted here, as nobody else holds it.
    if (!type) {
        delete made;
        return nullptr;
    }
    if (prototype)
        *prototype = source;
    return type;
}

// Gives a bare node: unlike the version that reads an element, it copies neither category nor
// parameters from the prototype and attaches the node to no parent.
btNode *btFactory::newObject(QString className)
{
    btNodeType *type = createInstance(className, QDomNode());
    if (!type)
        return nullptr;
    btNode *node = new btNode(nullptr, nullptr);
    node->setType(type);
    return node;
}

// Makes the node for one element and appends it to parentNode, or returns it unattached if that is
// null. A null result does not have to mean failure: a "[reference]" element returns null even
// when its tree was attached, because the referenced root goes straight below parentNode.
btNode *btFactory::newObject(QDomNode xmlNode, btNode *parentNode, btBrain *brain)
{
    const QDomElement element = xmlNode.toElement();
    const QString key = element.attribute(QStringLiteral("nodetype"));
    if (key == QLatin1String("[reference]")) {
        // Only the first child element is read. It is passed on as a property of parentNode, where
        // the name "reference" leads to attachReference().
        const QDomElement property = element.firstChildElement();
        if (property.isNull())
            btDocumentReading::report(error, element, QStringLiteral("reference without a \"reference\" property in "),
                                      QStringLiteral(": reference left out"));
        else
            addProperty(parentNode, property, brain);
        return nullptr;
    }

    btNodeType *prototype = nullptr;
    btNodeType *type = createInstance(key, element, &prototype);
    if (!type)
        return nullptr;
    btNode *node = new btNode(nullptr, nullptr);
    node->setType(type);

    // The instance starts with the prototype's category and parameters. A parameter declared as
    // "double" begins with the text "double", from which addProperty() learns what to convert to;
    // without this copy it would report the parameter as not declared.
    type->setNodeType(prototype->type());
    const QList<QByteArray> parameters = prototype->dynamicPropertyNames();
    for (const QByteArray &parameter : parameters)
        type->setProperty(parameter.constData(), prototype->property(parameter.constData()));

    // An absent attribute reads as a null string: one look-up each.
    const QString name = element.attribute(QStringLiteral("name"));
    // Without the attribute the node keeps the name it was constructed with.
    if (!name.isNull())
        node->setName(name);
    const QString description = element.attribute(QStringLiteral("description"));
    if (!description.isNull())
        node->setDescription(description);

    if (parentNode)
        parentNode->appendChild(node);
    return node;
}

// The sequence is made directly and not from the "[sequence]" prototype, so no category or
// parameters are copied to it. Name and description are set even if the element lacks them, and
// are then empty.
btNode *btFactory::createRootNode(QDomNode xmlNode, btBrain *brain)
{
    btNode *root = new btNode(nullptr, nullptr);
    root->setType(new btSequenceNode());
    root->setParent(brain);
    const QDomElement element = xmlNode.toElement();
    root->setName(element.attribute(QStringLiteral("name")));
    root->setDescription(element.attribute(QStringLiteral("description")));
    return root;
}

// Changes the registered prototype in place. Nodes made earlier keep what they copied, so
// definitions have to be read before the nodes that use them. A second definition of the same
// class overwrites name, description and category, while parameters declared only by the first one
// stay.
void btFactory::initNodeType(QDomNode xmlNode)
{
    const QDomElement definition = xmlNode.toElement();
    const QString className = definition.attribute(QStringLiteral("classname"));
    btNodeType *prototype = getRegisteredNodeType(className);
    if (!prototype) {
        btDocumentReading::report(error, definition, QStringLiteral("unknown node type class %1 in ").arg(quoted(className)),
                                  QStringLiteral(": definition ignored"));
        return;
    }
    prototype->setName(definition.attribute(QStringLiteral("name")));
    prototype->setDescription(definition.attribute(QStringLiteral("description")));
    prototype->setClassName(className);
    prototype->setNodeType(categoryOf(definition.attribute(QStringLiteral("category"))));
    for (QDomElement parameter = definition.firstChildElement(); !parameter.isNull();
         parameter = parameter.nextSiblingElement()) {
        // Stores the data type's name as the value: a parameter "speed" of data type "double"
        // becomes a property "speed" holding the text "double".
        prototype->setProperty(parameter.attribute(QStringLiteral("name")).toUtf8().constData(),
                               QVariant(parameter.attribute(QStringLiteral("datatype"))));
    }
}

// Sets one parameter from its element, or attaches a tree if the name is "reference", which
// therefore cannot serve as a parameter name in a document. A null node or a node that is no
// element is passed over silently.
void btFactory::addProperty(btNode *node, QDomNode xNode, btBrain *brain)
{
    const QDomElement property = xNode.toElement();
    if (property.isNull() || !node)
        return;
    const QString name = property.attribute(QStringLiteral("name"));
    if (name == QLatin1String("reference")) {
        attachReference(node, property, brain);
        return;
    }

    // The parameter's data type is the name its present value holds: the
    // declaration's text until the parameter is set. "btChildWeights" names
    // a type once it is registered.
    btRegisterChildWeights();
    btNodeType *type = node->type();
    const QByteArray propertyName = name.toUtf8();
    // With "double" as the present text, a value of "2.5" is converted and stored as the number
    // 2.5. After that the text "2.5" names no type, so a second setting ends in
    // reportUnknownDataType().
    const QVariant present = type->property(propertyName.constData());
    const QMetaType dataType = QMetaType::fromName(present.toString().toUtf8());
    QVariant value;
    // The report has to come before setProperty() below, since it examines the properties as they
    // were.
    if (dataType.isValid())
        value = parameterValue(property, name, dataType);
    else
        reportUnknownDataType(type, name, present, property);
    // An invalid value, as left by an unknown data type, makes setProperty() remove the dynamic
    // property.
    type->setProperty(propertyName.constData(), value);
}

// Sets a declared parameter from plain text. The data type comes from the prototype, not from the
// node's present value, so unlike addProperty() this can be repeated on the same node. False means
// that no prototype stands under the class name or that it does not declare the parameter. True
// does not say that the text converted; parameterTextProblem() answers that.
bool btFactory::setParameter(btNode *node, const QString &name, const QString &text)
{
    // The type must be registered before fromName() can find it by name; the static does this
    // once.
    static const int childWeightsType = btRegisterChildWeights();

    btNodeType *type = node ? node->type() : nullptr;
    const btNodeType *prototype = type ? getRegisteredNodeType(QString::fromLatin1(type->metaObject()->className())) : nullptr;
    const QByteArray propertyName = name.toUtf8();
    if (!prototype || !prototype->dynamicPropertyNames().contains(propertyName))
        return false;
    const QMetaType dataType = QMetaType::fromName(prototype->property(propertyName.constData()).toString().toUtf8());

    QVariant value;
    if (dataType.id() == QMetaType::QVariantList || (dataType.isValid() && dataType.id() == childWeightsType)) {
        QVariantList list;
        // An entry that is no number becomes 0, so "1,2.5,x" gives 1, 2.5 and 0. An empty text
        // still gives one entry, an empty string or 0.
        for (const QString &entry : text.split(QLatin1Char(','))) {
            if (dataType.id() == QMetaType::QVariantList)
                list.append(entry);
            else
                list.append(entry.toDouble());
        }
        value = list;
    } else if (dataType.isValid()) {
        value = convertedText(dataType, text);
    }
    type->setProperty(propertyName.constData(), value);
    return true;
}

// Tries the conversion that setParameter() would make, without changing the node, and returns an
// empty string if there is nothing to object to. That also covers a parameter that is not
// declared, a data type that names no type and a list of texts, so an empty answer does not
// promise that setParameter() returns true.
QString btFactory::parameterTextProblem(btNode *node, const QString &name, const QString &text)
{
    static const int childWeightsType = btRegisterChildWeights();

    btNodeType *type = node ? node->type() : nullptr;
    const btNodeType *prototype = type ? getRegisteredNodeType(QString::fromLatin1(type->metaObject()->className())) : nullptr;
    const QByteArray propertyName = name.toUtf8();
    if (!prototype || !prototype->dynamicPropertyNames().contains(propertyName))
        return {};
    const QMetaType dataType = QMetaType::fromName(prototype->property(propertyName.constData()).toString().toUtf8());
    if (!dataType.isValid() || dataType.id() == QMetaType::QVariantList)
        return {};
    bool converted = true;
    if (dataType.id() == childWeightsType) {
        const QStringList entries = text.split(QLatin1Char(','));
        // One bad entry is enough to refuse the whole text: "1,,2" fails on its empty middle
        // entry.
        converted = std::all_of(entries.cbegin(), entries.cend(), [](const QString &entry) {
            bool isNumber = false;
            entry.toDouble(&isNumber);
            return isNumber;
        });
    } else {
        convertedText(dataType, text, &converted);
        // Qt would convert "yes" to true, so a bool needs this further test.
        if (dataType.id() == QMetaType::Bool)
            converted = converted && isBoolText(text);
    }
    if (converted)
        return {};
    return QStringLiteral("value %1 does not convert to %2").arg(quoted(text), quoted(QString::fromLatin1(dataType.name())));
}

// Tells apart why the present value named no type: the parameter was never declared, its declared
// data type is unknown, or a value has already taken the place of the type's name. It only
// reports; the caller changes the property afterwards.
void btFactory::reportUnknownDataType(btNodeType *type, const QString &name, const QVariant &present,
                                      const QDomElement &property)
{
    const QString key = keyOf(type);
    if (!type->dynamicPropertyNames().contains(name.toUtf8())) {
        btDocumentReading::report(warning, property,
                                  QStringLiteral("node type %1 declares no parameter %2, in ").arg(quoted(key), quoted(name)),
                                  QStringLiteral(": parameter not set"));
        return;
    }
    btNodeType *prototype = getRegisteredNodeType(key);
    const QString declared = prototype ? prototype->property(name.toUtf8().constData()).toString() : QString();
    // A string equal to the prototype's text means that the parameter is still untouched, so the
    // fault lies in the declaration and not in a second setting.
    if (present.metaType() == QMetaType::fromType<QString>() && present.toString() == declared) {
        btDocumentReading::report(
            warning, property,
            QStringLiteral("parameter %1 has the data type %2, which names no type, in ").arg(quoted(name), quoted(declared)),
            QStringLiteral(": parameter not set"));
        return;
    }
    btDocumentReading::report(warning, property, QStringLiteral("parameter %1 set again in ").arg(quoted(name)),
                              QStringLiteral(": parameter removed"));
}

// Converts text and tells through converted, if given, whether that worked. A failed conversion
// still returns a value, the default of the data type, such as 0 for an int; only types that
// cannot be made or hold nothing give an invalid one.
QVariant btFactory::convertedText(const QMetaType &dataType, const QString &text, bool *converted)
{
    if (needsGuiApplication(dataType)) {
        if (converted)
            *converted = false;
        return QVariant();
    }
    QVariant value(text);
    bool ok = value.convert(dataType);
    // Qt reads text as a 64-bit number and keeps the low bits for the
    // narrower integer types ("99999999999" as int gives 1215752191); a
    // number outside the type's range does not convert.
    const int id = dataType.id();
    const bool narrowInteger =
        id == QMetaType::Int || id == QMetaType::UInt || id == QMetaType::Short || id == QMetaType::UShort;
    // Comparing with the 64-bit reading of the same text shows whether bits were lost. For the int
    // above, 1215752191 differs from 99999999999, so the value becomes 0 and counts as not
    // converted. Text that is no number reads as 0 on both sides and keeps the failure from
    // convert().
    if (narrowInteger && value.toLongLong() != QVariant(text).toLongLong()) {
        value = QVariant(dataType);
        ok = false;
    }
    if (converted)
        *converted = ok;
    return value;
}

// Reads a value for a known data type and files a warning if the text does not fit. The two list
// types take their entries from child elements, the others from the "value" attribute. A warning
// does not hold the value back: what is returned is stored by addProperty().
QVariant btFactory::parameterValue(const QDomElement &property, const QString &name, QMetaType dataType)
{
    const int childWeightsType = btRegisterChildWeights();
    if (dataType.id() == QMetaType::QVariantList)
        return textList(property);
    if (dataType.id() == childWeightsType)
        return numberList(property, name);

    // A missing attribute reads as empty text, which is a proper value for a string but does not
    // convert to a number.
    const QString text = property.attribute(QStringLiteral("value"));
    bool converted = false;
    const QVariant value = convertedText(dataType, text, &converted);
    const int id = dataType.id();

    const QString what = QStringLiteral("value %1 of parameter %2").arg(quoted(text), quoted(name));
    const QString typeName = quoted(QString::fromLatin1(dataType.name()));
    // This test comes first because these types also give an invalid value and would otherwise get
    // the message of the next branch.
    if (needsGuiApplication(dataType)) {
        btDocumentReading::report(
            warning, property,
            QStringLiteral("parameter %1 has the data type %2, which no text converts to, in ").arg(quoted(name), typeName),
            QStringLiteral(": parameter not set"));
    } else if (!value.isValid()) {
        btDocumentReading::report(
            warning, property,
            QStringLiteral("parameter %1 has the data type %2, which holds no value, in ").arg(quoted(name), typeName),
            QStringLiteral(": parameter not set"));
    } else if (!converted) {
        btDocumentReading::report(warning, property, QStringLiteral("%1 does not convert to %2, in ").arg(what, typeName),
                                  QStringLiteral(": parameter set to the type's default"));
    } else if (id == QMetaType::Bool && !isBoolText(text)) {
        // Qt reads every text but "false", "0" and "" as true.
        btDocumentReading::report(warning, property,
                                  QStringLiteral("%1 is neither true, false, 1 nor 0, in ").arg(what),
                                  QStringLiteral(": parameter read as %1").arg(QLatin1String(value.toBool() ? "true" : "false")));
    }
    return value;
}

// Child elements without a "value" attribute are left out, and tag names are not looked at. With
// no entries the result is an empty list, which is still a valid value, so the parameter is set
// and not removed.
QVariant btFactory::textList(const QDomElement &property)
{
    QVariantList list;
    for (QDomElement entry = property.firstChildElement(); !entry.isNull(); entry = entry.nextSiblingElement()) {
        if (entry.hasAttribute(QStringLiteral("value")))
            list.append(entry.attribute(QStringLiteral("value")));
    }
    return list;
}

QVariant btFactory::numberList(const QDomElement &property, const QString &name)
{
    QVariantList list;
    for (QDomElement entry = property.firstChildElement(); !entry.isNull(); entry = entry.nextSiblingElement()) {
        if (!entry.hasAttribute(QStringLiteral("value")))
            continue;
        const QString text = entry.attribute(QStringLiteral("value"));
        bool isNumber = false;
        const double number = text.toDouble(&isNumber);
        if (!isNumber) {
            btDocumentReading::report(
                warning, entry, QStringLiteral("entry %1 of parameter %2 is no number, in ").arg(quoted(text), quoted(name)),
                QStringLiteral(": entry read as 0"));
        }
        // A bad entry is kept as 0 so that those after it hold their positions: "1", "x", "3"
        // gives 1, 0, 3. An entry without the attribute takes up no position.
        list.append(number);
    }
    return list;
}

// Hangs the root of the tree named by the property below node, with the property's child elements
// as wrappers between them. The checks come before anything is made, so a refused reference leaves
// node as it was. The brain must not be null here.
void btFactory::attachReference(btNode *node, const QDomElement &property, btBrain *brain)
{
    const QString uidText = property.attribute(QStringLiteral("value"));
    // Text that is no number reads as uid 0; the message below therefore quotes the text as
    // written.
    const int uid = uidText.toInt();
    btNode *root = brain->getBehaviorTree(uid);
    if (!root) {
        btDocumentReading::report(error, property, QStringLiteral("reference to undefined tree %1 in ").arg(uidText),
                                  QStringLiteral(": reference left out"));
        return;
    }
    // The wrappers are new and go below node, so they cannot close a cycle.
    const bool cycle = brain->readingTree() ? brain->referenceClosesCycle(root) : closesCycle(root, node);
    if (cycle) {
        btDocumentReading::report(error, property,
                                  QStringLiteral("reference cycle: tree %1 would contain itself, in ").arg(uid),
                                  QStringLiteral(": reference left out"));
        return;
    }
    // Wrapper elements nest without recursion in the reader; they count
    // against the same depth limit as nested elements.
    int wrappers = 0;
    for (QDomElement wrapper = property.firstChildElement(); !wrapper.isNull(); wrapper = wrapper.nextSiblingElement())
        ++wrappers;
    if (wrappers > btBrain::maximumDepth) {
        btDocumentReading::report(
            error, property,
            QStringLiteral("reference to tree %1 wrapped in more than %2 nodes, in ").arg(uid).arg(btBrain::maximumDepth),
            QStringLiteral(": reference left out"));
        return;
    }

    // Wrappers are siblings in the document but become a chain: with W1 and W2 the result is node,
    // W1, W2, root, each below the one before.
    btNode *target = node;
    for (QDomElement wrapper = property.firstChildElement(); !wrapper.isNull();
         wrapper = wrapper.nextSiblingElement()) {
        // A wrapper that yields no node is skipped, and the next one goes below the last that was
        // made.
        if (btNode *made = newObject(wrapper, target, brain))
            target = made;
    }
    target->appendChild(root);
    brain->noteReference(root);
}
