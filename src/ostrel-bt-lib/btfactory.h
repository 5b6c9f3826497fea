// The library's single registry of node types. Each registered prototype is
// filed under its class name (or a bracketed key for the built-in
// composites); every tree node gets a fresh instance of the prototype's
// class, made through its invokable default constructor.
#ifndef BTFACTORY_H
#define BTFACTORY_H

#include <QDomNode>
#include <QHash>
#include <QObject>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include "btglobal.h"

class btNode;
class btNodeType;
class btBrain;

class BOUGH_EXPORT btFactory : public QObject
{
    Q_OBJECT
public:
    static btFactory *instance();

    // Files nodeType under its most derived class name; an entry already
    // there is replaced (and kept alive, unreachable).
    void registerNodeType(btNodeType *nodeType);
    btNodeType *getRegisteredNodeType(QString className);

    // A node with a fresh instance of the prototype's class, or null (with
    // a debug line) when the key is unknown or the class cannot be made.
    btNode *newObject(QString className);

    // Document reading, used by btBrain.
    btNode *newObject(QDomNode xmlNode, btNode *parentNode, btBrain *brain);
    btNode *createRootNode(QDomNode xmlNode, btBrain *brain);
    void initNodeType(QDomNode xmlNode);
    void addProperty(btNode *node, QDomNode xNode, btBrain *brain);

    // Sets parameter name of node's type from text, converted to the data
    // type its definition declares as a document's value would be; a list
    // parameter takes its entries from text split at ",". False, and node
    // unchanged, when its type declares no parameter of that name.
    bool setParameter(btNode *node, const QString &name, const QString &text);

    // Whether newObject can make a node for the key; reports why not,
    // naming the element, when it cannot.
    bool canCreate(const QString &key, const QDomNode &element);

private:
    btFactory();
    // The prototype under key, if its class can be made, and the index of
    // its invokable default constructor; a debug line naming element if not.
    btNodeType *creatable(const QString &key, const QDomNode &element, int *constructor);
    // A new instance of the class of the prototype under key (also handed
    // back, when asked for), or null.
    btNodeType *createInstance(const QString &key, const QDomNode &element, btNodeType **prototype = nullptr);
    void attachReference(btNode *node, const QDomElement &property, btBrain *brain);
    static QVariant convertedText(const QMetaType &dataType, const QString &text);

    QHash<QString, btNodeType *> m_nodeTypes;
};

// Registers one prototype of T with the factory; a node type's source file
// defines one at namespace level, named after the class plus _registration_.
template<class T>
class Registration
{
public:
    Registration(T *nodeType)
    {
        btFactory::instance()->registerNodeType(nodeType);
    }
};

#endif
