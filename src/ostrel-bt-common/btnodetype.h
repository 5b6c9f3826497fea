// The behaviour of one tree node: what running it does, its category, its
// stop flag and its parameters. Parameters are Qt dynamic properties set from
// the document; every node owns a node type instance of its own.
#ifndef BTNODETYPE_H
#define BTNODETYPE_H

#include <QHash>
#include <QObject>
#include <QString>
#include <atomic>

#include "btglobal.h"

class btNode;
class btCharacter;

class BOUGH_EXPORT btNodeType : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName)
    Q_PROPERTY(QString description READ description WRITE setDescription)
    Q_PROPERTY(nodeType type READ type WRITE setNodeType)
    Q_PROPERTY(QString className READ className WRITE setClassName)

public:
    enum nodeType {
        UnusableNodeType = 0,
        ActionNodeType,
        CompositeNodeType,
        ConditionNodeType,
        ReferenceNodeType,
        DecoratorNodeType
    };
    Q_ENUM(nodeType)

    // The argument is ignored: a node type gets its QObject parent from the
    // node that owns it, never from here.
    Q_INVOKABLE btNodeType(QObject *parent = nullptr);
    ~btNodeType() override;

    // Child hooks, called by the owning node: after a child was placed at
    // index, before the child at index is taken out, and once when the
    // document reader has finished the node's element.
    virtual void appendingChild(int index);
    virtual void removingChild(int index);
    virtual void childrenAdded();

    virtual void setName(QString name);
    virtual QString name() const;
    virtual void setDescription(QString description);
    virtual QString description() const;
    virtual nodeType type() const;
    virtual void setNodeType(nodeType type);

    // The behaviour, run for the character self; true is success.
    virtual bool run(btCharacter *self);
    virtual btNodeType *copy();

    virtual QString className() const;
    virtual void setClassName(QString className);

    // Raised from other threads to ask a running node type to stop.
    virtual void setStopFlag(bool stopFlag);
    virtual bool stopFlag() const;

    void setPropertyDescription(QString propertyName, QString description);
    void setPropertyDescription(QString newPropertyName, QString oldPropertyName, QString description);
    void removePropertyDescription(QString propertyName);
    QString getPropertyDescription(QString propertyName);
    QHash<QString, QString> getPropertyDescriptions();

    void setParentNode(btNode *node);
    btNode *parentNode();
    void setHackNode(btNode *node);

private:
    btNode *hackNode = nullptr;
    QString m_name;
    QString m_description;
    QString m_className;
    btNode *m_parent = nullptr;
    nodeType m_type = UnusableNodeType;
    std::atomic<bool> m_stopFlag{false};
    QHash<QString, QString> m_propertiesDescriptions;
};

#endif
