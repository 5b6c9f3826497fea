#include "btbrain.h"

#include <QDomDocument>
#include <QDomElement>
#include <QSet>

#include "btdocumentlines.h"
#include "btfactory.h"
#include "btnode.h"

btBrain::btBrain(QString data)
    : QObject(nullptr)
{
    QDomDocument document;
    QString error;
    int line = 0;
    int column = 0;
    if (!document.setContent(data, &error, &line, &column)) {
        BOUGH_DEBUG() << "behavior tree document is not well-formed XML: " << error << " at line " << line
                      << ", column " << column;
        return;
    }

    const btDocumentLines lines(data);
    const QDomElement root = document.documentElement();
    m_name = root.attribute(QStringLiteral("name"));
    parseNodeTypes(root.firstChildElement(QStringLiteral("nodetypes")));

    btFactory *factory = btFactory::instance();
    const QDomElement trees = root.firstChildElement(QStringLiteral("behaviortrees"));
    for (QDomElement tree = trees.firstChildElement(); !tree.isNull(); tree = tree.nextSiblingElement())
        m_behaviorTrees.insert(tree.attribute(QStringLiteral("uid")).toInt(), factory->createRootNode(tree, this));
    for (QDomElement tree = trees.firstChildElement(); !tree.isNull(); tree = tree.nextSiblingElement())
        parseBehaviorTrees(tree, m_behaviorTrees.value(tree.attribute(QStringLiteral("uid")).toInt()), 0);
}

btBrain::~btBrain()
{
    // A referenced tree's root is also a child of every node that refers to
    // it. Take those links out first; each root then belongs to the brain
    // alone and is deleted once, with the brain's QObject children.
    QSet<btNode *> roots;
    const QList<btNode *> ownRoots = findChildren<btNode *>(QString(), Qt::FindDirectChildrenOnly);
    for (btNode *root : ownRoots)
        roots.insert(root);
    for (btNode *root : std::as_const(m_behaviorTrees))
        roots.insert(root);

    QList<btNode *> pending(roots.cbegin(), roots.cend());
    QSet<btNode *> seen;
    while (!pending.isEmpty()) {
        btNode *node = pending.takeLast();
        if (seen.contains(node))
            continue;
        seen.insert(node);
        bool holdsRoot = false;
        for (btNode *child : std::as_const(node->m_children)) {
            if (roots.contains(child))
                holdsRoot = true;
            else
                pending.append(child);
        }
        if (holdsRoot)
            node->m_children.removeIf([&roots](btNode *child) { return roots.contains(child); });
    }
    for (btNode *root : std::as_const(roots)) {
        root->m_parent = nullptr;
        root->setParent(this);
    }
}

btNode *btBrain::getBehaviorTree(int index)
{
    return m_behaviorTrees.value(index, nullptr);
}

int btBrain::behaviorTreesCount()
{
    return m_behaviorTrees.count();
}

QString btBrain::name() const
{
    return m_name;
}

void btBrain::setName(QString name)
{
    m_name = name;
}

QString btBrain::description() const
{
    return m_description;
}

void btBrain::setDescription(QString description)
{
    m_description = description;
}

void btBrain::parseNodeTypes(QDomNode xNode)
{
    btFactory *factory = btFactory::instance();
    for (QDomElement definition = xNode.firstChildElement(); !definition.isNull();
         definition = definition.nextSiblingElement())
        factory->initNodeType(definition);
}

void btBrain::parseBehaviorTrees(QDomNode xNode, btNode *node, int nodeIndex)
{
    readContent(xNode.toElement(), node, nodeIndex, 0);
}

void btBrain::readContent(const QDomElement &element, btNode *node, int nodeIndex, int depth)
{
    if (!node)
        return;

    btFactory *factory = btFactory::instance();
    btNode *lastDecorator = nullptr;
    bool attached = true;
    // node's level, moved down by each of its decorators.
    int level = depth;
    const auto tooDeep = [](const QDomElement &child) {
        BOUGH_DEBUG() << "behavior tree deeper than " << maximumDepth << " levels at "
                      << btDocumentLines::placeOf(child) << ": element left out";
    };

    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QString tag = child.tagName();
        if (child.hasAttribute(QStringLiteral("uid"))) {
            if (level + 1 > maximumDepth)
                tooDeep(child);
            else
                readContent(child, m_behaviorTrees.value(child.attribute(QStringLiteral("uid")).toInt()), 0, level + 1);
        } else if (tag == QLatin1String("property")) {
            factory->addProperty(node, child, this);
        } else if (tag == QLatin1String("decorator")) {
            if (level + 1 > maximumDepth) {
                tooDeep(child);
                continue;
            }
            btNode *decorator = nullptr;
            if (!lastDecorator) {
                btNode *parent = node->parentNode();
                if (!parent) {
                    BOUGH_DEBUG() << "decorator of a tree root in " << btDocumentLines::placeOf(child)
                                  << ": element left out";
                    continue;
                }
                if (!factory->canCreate(child.attribute(QStringLiteral("nodetype")), child))
                    continue;
                if (parent->child(nodeIndex) != node)
                    nodeIndex = node->row();
                parent->removeChild(nodeIndex);
                decorator = factory->newObject(child, parent, this);
                if (decorator)
                    attached = false;
                else
                    parent->insertChild(nodeIndex, node);
            } else {
                decorator = factory->newObject(child, lastDecorator, this);
            }
            if (!decorator)
                continue;
            lastDecorator = decorator;
            if (child.hasChildNodes())
                readContent(child, decorator, decorator->row(), level);
            decorator->doneParsingChildren();
            ++level;
        } else {
            if (level + 1 > maximumDepth) {
                tooDeep(child);
                continue;
            }
            if (!attached) {
                lastDecorator->appendChild(node);
                attached = true;
            }
            btNode *made = factory->newObject(child, node, this);
            if (made) {
                if (child.hasChildNodes())
                    readContent(child, made, node->childCount() - 1, level + 1);
                made->doneParsingChildren();
            }
        }
    }
    // A decorated node without child nodes still joins the tree below its
    // last decorator.
    if (!attached)
        lastDecorator->appendChild(node);
}
