/*
 * Supplies the defaults that a concrete node type overrides: the child hooks do nothing, run fails
 * and copy gives null. The rest keeps state, in plain members without a lock except for the stop
 * flag, which is atomic so that another thread can set it during a run. The run here does not read
 * that flag; an override has to poll stopFlag to react to it.
 */
#include "btnodetype.h"

#include "btnode.h"

btNodeType::btNodeType(QObject *parent)
    : QObject(nullptr)
{
    Q_UNUSED(parent);
}

btNodeType::~btNodeType() = default;

void btNodeType::appendingChild(int index)
{
    Q_UNUSED(index);
}

void btNodeType::removingChild(int index)
{
    Q_UNUSED(index);
}

void btNodeType::childrenAdded()
{
}

void btNodeType::setName(QString name)
{
    m_name = name;
}

QString btNodeType::name() const
{
    return m_name;
}

void btNodeType::setDescription(QString description)
{
    m_description = description;
}

QString btNodeType::description() const
{
    return m_description;
}

btNodeType::nodeType btNodeType::type() const
{
    return m_type;
}

void btNodeType::setNodeType(nodeType type)
{
    m_type = type;
}

bool btNodeType::run(btCharacter *self)
{
    Q_UNUSED(self);
    return false;
}

btNodeType *btNodeType::copy()
{
    return nullptr;
}

QString btNodeType::className() const
{
    return m_className;
}

void btNodeType::setClassName(QString className)
{
    m_className = className;
}

void btNodeType::setStopFlag(bool stopFlag)
{
    m_stopFlag.store(stopFlag);
}

bool btNodeType::stopFlag() const
{
    return m_stopFlag.load();
}

void btNodeType::setPropertyDescription(QString propertyName, QString description)
{
    m_propertiesDescriptions.insert(propertyName, description);
}

// Moves a description to a new name; an old name without an entry is no error.
void btNodeType::setPropertyDescription(QString newPropertyName, QString oldPropertyName, QString description)
{
    m_propertiesDescriptions.insert(newPropertyName, description);
    removePropertyDescription(oldPropertyName);
}

void btNodeType::removePropertyDescription(QString propertyName)
{
    m_propertiesDescriptions.remove(propertyName);
}

QString btNodeType::getPropertyDescription(QString propertyName)
{
    // An unknown name gives an empty string and, unlike operator[], adds no entry.
    return m_propertiesDescriptions.value(propertyName);
}

QHash<QString, QString> btNodeType::getPropertyDescriptions()
{
    return m_propertiesDescriptions;
}

void btNodeType::setParentNode(btNode *node)
{
    m_parent = node;
    // The QObject parent deletes this type along with itself unless the type was deleted before;
    // null detaches it.
    setParent(node);
}

btNode *btNodeType::parentNode()
{
    return m_parent;
}

void btNodeType::setHackNode(btNode *node)
{
    hackNode = node;
}
