#include "btfactory.h"

#include <QDomElement>
#include <QMetaMethod>
#include <QMetaObject>
#include <QSet>
#include <QVariant>

#include "btbrain.h"
#include "btnode.h"
#include "btnodetype.h"
#include "btselectornode.h"
#include "btsequencenode.h"

namespace {

btFactory *m_instance = nullptr;

// "<tag> at line N", the place of an element in the text as written.
QString placeOf(const QDomNode &element)
{
    if (element.isNull())
        return QStringLiteral("<no element>");
    return QStringLiteral("<%1> at line %2").arg(element.nodeName()).arg(element.lineNumber());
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

// Whether wanted can be reached from top through child links.
bool reaches(btNode *top, btNode *wanted)
{
    QList<btNode *> pending{top};
    QSet<btNode *> seen;
    while (!pending.isEmpty()) {
        btNode *node = pending.takeLast();
        if (node == wanted)
            return true;
        if (seen.contains(node))
            continue;
        seen.insert(node);
        const int count = node->childCount();
        for (int i = 0; i < count; ++i)
            pending.append(node->child(i));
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
    m_nodeTypes.insert(QString::fromLatin1(nodeType->metaObject()->className()), nodeType);
}

btNodeType *btFactory::getRegisteredNodeType(QString className)
{
    return m_nodeTypes.value(className, nullptr);
}

bool btFactory::canCreate(const QString &key, const QDomNode &element)
{
    btNodeType *prototype = m_nodeTypes.value(key, nullptr);
    if (!prototype) {
        BOUGH_DEBUG() << "unknown node type \"" << key << "\" in " << placeOf(element) << ": element left out";
        return false;
    }
    const QMetaObject *meta = prototype->metaObject();
    for (int i = 0; i < meta->constructorCount(); ++i) {
        if (meta->constructor(i).parameterCount() == 0)
            return true;
    }
    BOUGH_DEBUG() << "node type \"" << key << "\" has no invokable default constructor, in "
                  << placeOf(element) << ": element left out";
    return false;
}

btNodeType *btFactory::createInstance(const QString &key, const QDomNode &element)
{
    if (!canCreate(key, element))
        return nullptr;
    QObject *made = m_nodeTypes.value(key)->metaObject()->newInstance();
    return qobject_cast<btNodeType *>(made);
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
        addProperty(parentNode, element.firstChildElement(), brain);
        return nullptr;
    }

    btNodeType *type = createInstance(key, element);
    if (!type)
        return nullptr;
    btNode *node = new btNode(nullptr, nullptr);
    node->setType(type);

    btNodeType *prototype = m_nodeTypes.value(key);
    type->setNodeType(prototype->type());
    const QList<QByteArray> parameters = prototype->dynamicPropertyNames();
    for (const QByteArray &parameter : parameters)
        type->setProperty(parameter.constData(), prototype->property(parameter.constData()));

    if (element.hasAttribute(QStringLiteral("name")))
        node->setName(element.attribute(QStringLiteral("name")));
    if (element.hasAttribute(QStringLiteral("description")))
        node->setDescription(element.attribute(QStringLiteral("description")));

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
    if (property.isNull()) {
        BOUGH_DEBUG() << "reference without a \"reference\" property, below node \"" << node->name()
                      << "\": reference left out";
        return;
    }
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
        value = QVariant(property.attribute(QStringLiteral("value")));
        value.convert(dataType);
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
    // The wrappers go below node, so attaching root closes a cycle exactly
    // when node already hangs somewhere below root (or is root).
    if (reaches(root, node)) {
        BOUGH_DEBUG() << "reference cycle: tree " << uid << " would contain itself, in " << placeOf(property)
                      << ": reference left out";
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
