// Reads one behaviour-tree document and holds its trees, each under a
// sequence root, by uid. Reading also applies the document's node type
// definitions to the factory's prototypes. Deleting a brain deletes every
// tree once, trees shared through references included.
#ifndef BTBRAIN_H
#define BTBRAIN_H

#include <QDomNode>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include "btglobal.h"
#include "btnodetypedeclaration.h"
#include "btreadingproblem.h"
#include "bttreedeclaration.h"

class QDomDocument;
class QDomElement;
class btNode;
class btReferenceGraph;

class BOUGH_EXPORT btBrain : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName)
    Q_PROPERTY(QString description READ description WRITE setDescription)

public:
    explicit btBrain(QString data);
    ~btBrain() override;

    btNode *getBehaviorTree(int index);
    int behaviorTreesCount();
    // The uids of the trees, in ascending order.
    QList<int> behaviorTreeUids() const;

    // What reading the document met, for a checker. The problems in the
    // order met, each also written as a debug line; the node type
    // definitions and the tree elements in document order.
    QList<btReadingProblem> readingProblems() const;
    QList<btNodeTypeDeclaration> nodeTypeDeclarations() const;
    QList<btTreeDeclaration> treeDeclarations() const;

    QString name() const;
    void setName(QString name);
    QString description() const;
    void setDescription(QString description);

    // No node is read more than this many levels below its tree's root
    // (each decorator counts as a level), and a reference holds at most this
    // many wrapper nodes; elements beyond are left out with a debug line, so
    // that reading and deleting a tree cannot exhaust the stack. References
    // chain trees beyond this; btNode::maximumRunDepth bounds their runs.
    static constexpr int maximumDepth = 1000;

private:
    friend class btFactory;
    // For the factory, while it reads a reference in the tree being read:
    // whether a reference to root would make a tree contain itself, and the
    // reference once it is attached. Without a tree being read, both are
    // false and do nothing.
    bool readingTree() const;
    bool referenceClosesCycle(btNode *root) const;
    void noteReference(btNode *root);
    // Reads a tree element's content into root, the tree being read.
    void readTree(const QDomElement &tree, btNode *root, int depth);

    // Refuses a text the XML reader must not be given, then parses it; a
    // reading problem when either fails.
    static bool parse(const QString &data, QDomDocument *document);
    // The root of each tree element, in document order, filed by uid.
    QList<btNode *> createRoots(const QDomElement &trees);
    // Which declared node types the trees name, which trees hang below others.
    void noteUses(const QDomElement &trees, const QList<btNode *> &roots);
    void parseNodeTypes(QDomNode xNode);
    void parseBehaviorTrees(QDomNode xNode, btNode *node, int nodeIndex);
    // Reads element's content into node; depth: node's level below its
    // tree's root. One function per kind of child element.
    struct Content;
    void readContent(const QDomElement &element, btNode *node, int nodeIndex, int depth);
    void readTreeElement(const QDomElement &tree, const Content &content);
    void readDecorator(const QDomElement &decoratorElement, Content &content);
    btNode *wrapInFirstDecorator(const QDomElement &decoratorElement, Content &content);
    void readNodeElement(const QDomElement &nodeElement, Content &content);
    void attachBelowDecorators(Content &content);
    // Whether an element below level is within maximumDepth; a debug line
    // naming child when not.
    static bool fitsBelow(const QDomElement &child, int level);

    QHash<int, btNode *> m_behaviorTrees;
    QString m_name;
    QString m_description;
    QList<btReadingProblem> m_readingProblems;
    QList<btNodeTypeDeclaration> m_nodeTypeDeclarations;
    QList<btTreeDeclaration> m_treeDeclarations;
    // While the constructor reads the trees: how they join, and the root of
    // the tree whose content is being read.
    btReferenceGraph *m_references = nullptr;
    btNode *m_readingTree = nullptr;
};

#endif
