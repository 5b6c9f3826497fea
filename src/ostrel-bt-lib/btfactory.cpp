#include "btfactory.h"

#include <QDomElement>
#include <QMetaMethod>
#include <QMetaObject>
#include <QSet>
#include <QVariant>

#include "btbrain.h"
#include "btdocumentlines.h"
#include "btnode.h"
#include "btnodetype.h"
#include "btselectornode.h"
#include "btsequencenode.h"

namespace {

btFactory *m_instance = nullptr;

QString placeOf(const QDomNode &element)
{
    return btDocumentLines::placeOf(element);
}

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
    QSet<btNode *> above;
    for (btNode *up = node; up && !above.contains(up); up = up->parentNode())
        above.insert(up);

    QList<btNode *> pending{top};
    QSet<btNode *> seen;
    while (!pending.isEmpty()) {
        btNode *visited = pending.takeLast();
        if (above.contains(visited))
            return true;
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

bool btFactory::canCreate(const QString &key, const QDomNode &element)
{
    int constructor = -1;
    return creatable(key, element, &constructor) != nullptr;
}

btNodeType *btFactory::creatable(const QString &key, const QDomNode &element, int *constructor)
{
    btNodeType *prototype = m_nodeTypes.value(key, nullptr);
    if (!prototype) {
        if (element.isNull())
            BOUGH_DEBUG() << "unknown node type \"" << key << "\": no node made";
        else
            BOUGH_DEBUG() << "unknown node type \"" << key << "\" in " << placeOf(element) << ": element left out";
        return nullptr;
    }
    const QMetaObject *meta = prototype->metaObject();
    for (int i = 0; i < meta->constructorCount(); ++i) {
        if (meta->constructor(i).parameterCount() == 0) {
            *constructor = i;
            return prototype;
        }
    }
    if (element.isNull())
        BOUGH_DEBUG() << "node type \"" << key << "\" has no invokable default constructor: no node made";
    else
        BOUGH_DEBUG() << "node type \"" << key << "\" has no invokable default constructor, in "
                      << placeOf(element) << ": element left out";
    return nullptr;
}

btNodeType *btFactory::createInstance(const QString &key, const QDomNode &element, btNodeType **prototype)
{
    int constructor = -1;
    btNodeType *source = creatable(key, element, &constructor);
    if (!source)
        return nullptr;
    // What QMetaObject::newInstance() does once it has found the
    // constructor by its signature text; the loop above found it already.
    QObject *made = nullptr;
    void *arguments[] = {&made};
    source->metaObject()->static_metacall(QMetaObject::CreateInstance, constructor, arguments);
    btNodeType *type = qobject_cast<btNodeType *>(made);
    if (!type) {
        delete made;
        return nullptr;
    }
    if (prototype)
        *prototype = source;
    return type;
}

btNode *btFactory::newObject(QString className)
{
    btNodeType *type = createInstance(className, QDomNode());
    if (!type)
        return nullptr;
    btNode *node = new btNode(nullptr, nullptr);
    node->setType(type);
    return node;
}

btNode *btFactory::newObject(QDomNode xmlNode, btNode *parentNode, btBrain *brain)
{
    const QDomElement element = xmlNode.toElement();
    const QString key = element.attribute(QStringLiteral("nodetype"));
    if (key == QLatin1String("[reference]")) {
        const QDomElement property = element.firstChildElement();
        if (property.isNull())
            BOUGH_DEBUG() << "reference without a \"reference\" property in " << placeOf(element)
                          << ": reference left out";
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

    type->setNodeType(prototype->type());
    const QList<QByteArray> parameters = prototype->dynamicPropertyNames();
    for (const QByteArray &parameter : parameters)
        type->setProperty(parameter.constData(), prototype->property(parameter.constData()));

    // An absent attribute reads as a null string: one look-up each.
    const QString name = element.attribute(QStringLiteral("name"));
    if (!name.isNull())
        node->setName(name);
    const QString description = element.attribute(QStringLiteral("description"));
    if (!description.isNull())
        node->setDescription(description);

    if (parentNode)
        parentNode->appendChild(node);
    return node;
}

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

void btFactory::initNodeType(QDomNode xmlNode)
{
    const QDomElement definition = xmlNode.toElement();
    const QString className = definition.attribute(QStringLiteral("classname"));
    btNodeType *prototype = getRegisteredNodeType(className);
    if (!prototype) {
        BOUGH_DEBUG() << "unknown node type class \"" << className << "\" in " << placeOf(definition)
                      << ": definition ignored";
        return;
    }
    prototype->setName(definition.attribute(QStringLiteral("name")));
    prototype->setDescription(definition.attribute(QStringLiteral("description")));
    prototype->setClassName(className);
    prototype->setNodeType(categoryOf(definition.attribute(QStringLiteral("category"))));
    for (QDomElement parameter = definition.firstChildElement(); !parameter.isNull();
         parameter = parameter.nextSiblingElement()) {
        prototype->setProperty(parameter.attribute(QStringLiteral("name")).toUtf8().constData(),
                               QVariant(parameter.attribute(QStringLiteral("datatype"))));
    }
}

void btFactory::addProperty(btNode *node, QDomNode xNode, btBrain *brain)
{
    static const int childWeightsType = btRegisterChildWeights();

    const QDomElement property = xNode.toElement();
    if (property.isNull() || !node)
        return;
    const QString name = property.attribute(QStringLiteral("name"));
    if (name == QLatin1String("reference")) {
        attachReference(node, property, brain);
        return;
    }

    btNodeType *type = node->type();
    const QByteArray propertyName = name.toUtf8();
    const QMetaType dataType = QMetaType::fromName(type->property(propertyName.constData()).toString().toUtf8());

    QVariant value;
    if (dataType.id() == QMetaType::QVariantList) {
        QVariantList list;
        for (QDomElement entry = property.firstChildElement(); !entry.isNull(); entry = entry.nextSiblingElement()) {
            if (entry.hasAttribute(QStringLiteral("value")))
                list.append(entry.attribute(QStringLiteral("value")));
        }
        value = list;
    } else if (dataType.isValid() && dataType.id() == childWeightsType) {
        QVariantList list;
        for (QDomElement entry = property.firstChildElement(); !entry.isNull(); entry = entry.nextSiblingElement()) {
            if (entry.hasAttribute(QStringLiteral("value")))
                list.append(entry.attribute(QStringLiteral("value")).toDouble());
        }
        value = list;
    } else if (dataType.isValid()) {
        const QVariant text(property.attribute(QStringLiteral("value")));
        value = text;
        value.convert(dataType);
        // Qt reads text as a 64-bit number and keeps the low bits for the
        // narrower integer types ("99999999999" as int gives 1215752191); a
        // number outside the type's range does not convert.
        const int id = dataType.id();
        const bool narrowInteger = id == QMetaType::Int || id == QMetaType::UInt || id == QMetaType::Short
            || id == QMetaType::UShort;
        if (narrowInteger && value.toLongLong() != text.toLongLong())
            value = QVariant(dataType);
    }
    type->setProperty(propertyName.constData(), value);
}

void btFactory::attachReference(btNode *node, const QDomElement &property, btBrain *brain)
{
    const QString uidText = property.attribute(QStringLiteral("value"));
    const int uid = uidText.toInt();
    btNode *root = brain->getBehaviorTree(uid);
    if (!root) {
        BOUGH_DEBUG() << "reference to undefined tree " << uidText << " in " << placeOf(property)
                      << ": reference left out";
        return;
    }
    // The wrappers are new and go below node, so they cannot close a cycle.
    if (closesCycle(root, node)) {
        BOUGH_DEBUG() << "reference cycle: tree " << uid << " would contain itself, in " << placeOf(property)
                      << ": reference left out";
        return;
    }
    // Wrapper elements nest without recursion in the reader; they count
    // against the same depth limit as nested elements.
    int wrappers = 0;
    for (QDomElement wrapper = property.firstChildElement(); !wrapper.isNull(); wrapper = wrapper.nextSiblingElement())
        ++wrappers;
    if (wrappers > btBrain::maximumDepth) {
        BOUGH_DEBUG() << "reference to tree " << uid << " wrapped in more than " << btBrain::maximumDepth
                      << " nodes, in " << placeOf(property) << ": reference left out";
        return;
    }

    btNode *target = node;
    for (QDomElement wrapper = property.firstChildElement(); !wrapper.isNull();
         wrapper = wrapper.nextSiblingElement()) {
        if (btNode *made = newObject(wrapper, target, brain))
            target = made;
    }
    target->appendChild(root);
}
