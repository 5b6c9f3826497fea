// Compiled, never built, by tests/scripts/test_registration_refusal.sh: one
// registration per case, chosen with -DREGISTRATION_CASE=N. Case 0 is a node
// type the factory can make and must compile; the others must be refused.
#include "btfactory.h"
#include "btnodetype.h"

class wellDeclaredNode : public btNodeType
{
    Q_OBJECT
public:
    Q_INVOKABLE wellDeclaredNode() = default;
};

// Derives from a node type but declares no meta-object of its own.
class undeclaredNode : public wellDeclaredNode
{
public:
    undeclaredNode() = default;
};

class notANodeType : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE notANodeType() = default;
};

#if REGISTRATION_CASE == 0
Registration<wellDeclaredNode> wellDeclaredNode_registration_(new wellDeclaredNode());
#elif REGISTRATION_CASE == 1
Registration<undeclaredNode> undeclaredNode_registration_(new undeclaredNode());
#elif REGISTRATION_CASE == 2
Registration<notANodeType> notANodeType_registration_(new notANodeType());
#elif REGISTRATION_CASE == 3
Registration<int> int_registration_(new int(0));
#endif
