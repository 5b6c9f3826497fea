// Reading a node type's parameters, the dynamic properties a document gives
// it. A parameter its node type declares but the tree leaves unset holds the
// name of its data type as text, so "no number" reads the same as "absent".
#ifndef NODEPROPERTY_H
#define NODEPROPERTY_H

#include <QObject>
#include <QVariant>

// The property as a whole number; 0 when it is absent or holds no number.
inline int intProperty(const QObject *object, const char *name)
{
    bool ok = false;
    const int value = object->property(name).toInt(&ok);
    return ok ? value : 0;
}

#endif
