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
#include <type_traits>

#include "btglobal.h"
#include "btnodetype.h"

class btNode;
class btBrain;

class BOUGH_EXPORT btFactory : public QObject
{
    Q_OBJECT
public:
    static btFactory *instance();

    // Files nodeType under its most derived class name; an entry already
    // there is replaced (and kept alive, unreachable), with a debug line
    // naming the key.
    void registerNodeType(btNodeType *nodeType);
    btNodeType *getRegisteredNodeType(QString className);
    // The key a document names type's class by: the key of the registered
    // prototype of the same class ("[selector]" for a btSelectorNode; the
    // smaller key should two prototypes share a class), or the class name
    // when no prototype has that class.
    QString keyOf(const btNodeType *type) const;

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
    // Why setParameter() would not take text as it stands: the reason,
    // naming the value and the parameter's data type, when text does not
    // convert to that type as a document's value must (a bool's text is
    // true, false, 1 or 0; every entry of a list of weights a number); an
    // empty string when it does or when the type declares no such
    // parameter.
    QString parameterTextProblem(btNode *node, const QString &name, const QString &text);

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
    static QVariant convertedText(const QMetaType &dataType, const QString &text, bool *converted = nullptr);
    // A parameter whose present value names no data type: one the node type
    // does not declare, one declared with a name that is no type, or one set
    // before. Says which.
    void reportUnknownDataType(btNodeType *type, const QString &name, const QVariant &present,
                               const QDomElement &property);
    // The value of the property element for a parameter of dataType, with a
    // reading problem for text that does not make one.
    static QVariant parameterValue(const QDomElement &property, const QString &name, QMetaType dataType);
    static QVariant textList(const QDomElement &property);
    static QVariant numberList(const QDomElement &property, const QString &name);

    QHash<QString, btNodeType *> m_nodeTypes;
};

// Whether T declares Q_OBJECT itself. Without it T has no meta-object of its
// own: the factory would file it under its base class's name and make
// instances of the base. Asked only of node types, which are QObjects.
template<class T, bool = std::is_base_of_v<btNodeType, T>>
struct btDeclaresQObject : std::false_type
{
};
template<class T>
struct btDeclaresQObject<T, true> : std::bool_constant<QtPrivate::HasQ_OBJECT_Macro<T>::Value>
{
};

// Registers one prototype of T with the factory; a node type's source file
// defines one at namespace level, named after the class plus _registration_.
// A T that the factory could not make refuses to compile.
template<class T>
class Registration
{
    static_assert(std::is_base_of_v<btNodeType, T>, "Registration<T>: T must derive from btNodeType");
    static_assert(!std::is_base_of_v<btNodeType, T> || btDeclaresQObject<T>::value,
                  "Registration<T>: T must declare Q_OBJECT, or the factory files it under its base class's name");

public:
    Registration(T *nodeType)
    {
        btFactory::instance()->registerNodeType(nodeType);
    }
};

#endif
