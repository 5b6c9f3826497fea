#include "btbrain.h"

#include <QDomDocument>
#include <QDomElement>
#include <QSet>
#include <algorithm>


#include "btdocumentreading.h"
#include "btfactory.h"
#include "btnode.h"
#include "btreferencegraph.h"

namespace {

// Documents whose elements nest deeper than this are not read: the XML
// reader's time grows with the square of the nesting (100,000 levels take
// minutes) and the parsed document is destroyed recursively, one stack frame
// per level. Twice the deepest tree the reader builds leaves ample room for
// the sections and the property elements around it.
constexpr int maximumNesting = 2 * btBrain::maximumDepth;

// The line of the character at offset, counting line breaks as the XML
// reader does: "\n", "\r\n" and a lone "\r".
int lineAt(QStringView text, qsizetype offset)
{
    int line = 1;
    for (qsizetype i = 0; i < offset; ++i) {
        if (text[i] == u'\n' || (text[i] == u'\r' && (i + 1 == text.size() || text[i + 1] != u'\n')))
            ++line;
    }
    return line;
}

// Past the next unquoted stop or also (">" and "[" in a document type
// declaration), or -1 if there is none.
qsizetype skipTag(QStringView text, qsizetype from, char16_t stop, char16_t also = u'>')
{
    char16_t quote = 0;
    for (qsizetype i = from; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == stop || c == also) {
            return i + 1;
        }
    }
    return -1;
}

// Past the next end, or -1 if there is none.
qsizetype skipPast(QStringView text, qsizetype from, QStringView end)
{
    const qsizetype at = text.indexOf(end, from);
    return at < 0 ? -1 : at + end.size();
}

// Why the text is not handed to the XML reader: what is wrong ("what" empty
// when nothing is) and the line where it begins.
struct Refusal
{
    QString what;
    int line = 0;
};

// Why the text is not handed to the XML reader, if it is not. Looks for
// elements nested deeper than maximumNesting and for entity declarations:
// the XML reader bounds what one entity expands to, but not how often it is
// used, so a few kilobytes that use one entity thousands of times expand to
// gigabytes. Behaviour-tree documents have no use for entities. The scan
// knows just enough XML to skip comments, CDATA sections, processing
// instructions, the document type declaration and quoted attribute values;
// whatever else is wrong with the text is left to the XML reader to report.
Refusal refusal(QStringView text)
{
    const char16_t *const data = text.utf16();
    int depth = 0;
    qsizetype i = 0;
    while (i >= 0 && (i = text.indexOf(u'<', i)) >= 0) {
        const QStringView rest = text.mid(i);
        if (rest.startsWith(u"<!--")) {
            i = skipPast(text, i + 4, u"-->");
        } else if (rest.startsWith(u"<![CDATA[")) {
            i = skipPast(text, i + 9, u"]]>");
        } else if (rest.startsWith(u"<?")) {
            i = skipPast(text, i + 2, u"?>");
        } else if (rest.startsWith(u"<!ENTITY")) {
            return {QStringLiteral("behavior tree document declares an entity"), lineAt(text, i)};
        } else if (rest.startsWith(u"<!DOCTYPE")) {
            // Up to the internal subset, whose declarations the loop visits
            // one by one, or to the end of the declaration.
            i = skipTag(text, i + 9, u'[');
        } else if (rest.startsWith(u"<!")) {
            i = skipTag(text, i + 2, u'>');
        } else if (rest.startsWith(u"</")) {
            --depth;
            i = skipTag(text, i + 2, u'>');
        } else {
            const qsizetype end = skipTag(text, i + 1, u'>');
            if (end < 0)
                break;
            if (data[end - 2] != u'/' && ++depth > maximumNesting) {
                return {QStringLiteral("behavior tree document nested deeper than %1 elements").arg(maximumNesting),
                        lineAt(text, i)};
            }
            i = end;
        }
    }
    return {};
}

// The element after element in document order, below top; null past the
// last one. Walks without recursion, so nesting costs no stack.
QDomElement nextElement(const QDomElement &element, const QDomElement &top)
{
    const QDomElement child = element.firstChildElement();
    if (!child.isNull())
        return child;
    for (QDomElement up = element; !up.isNull() && up != top; up = up.parentNode().toElement()) {
        const QDomElement sibling = up.nextSiblingElement();
        if (!sibling.isNull())
            return sibling;
    }
    return QDomElement();
}

} // namespace

btBrain::btBrain(QString data)
    : QObject(nullptr)
{
    const btDocumentReading reading(data, &m_readingProblems);
    QDomDocument document;
    if (!parse(data, &document))
        return;

    const QDomElement root = document.documentElement();
    m_name = root.attribute(QStringLiteral("name"));
    parseNodeTypes(root.firstChildElement(QStringLiteral("nodetypes")));

    const QDomElement trees = root.firstChildElement(QStringLiteral("behaviortrees"));
    const QList<btNode *> roots = createRoots(trees);
    btReferenceGraph references;
    m_references = &references;
    for (QDomElement tree = trees.firstChildElement(); !tree.isNull(); tree = tree.nextSiblingElement())
        parseBehaviorTrees(tree, m_behaviorTrees.value(tree.attribute(QStringLiteral("uid")).toInt()), 0);
    m_references = nullptr;
    noteUses(trees, roots);
}

bool btBrain::readingTree() const
{
    return m_references && m_readingTree;
}

bool btBrain::referenceClosesCycle(btNode *root) const
{
    return readingTree() && m_references->wouldCloseCycle(m_readingTree, root);
}

void btBrain::noteReference(btNode *root)
{
    if (readingTree())
        m_references->addReference(m_readingTree, root);
}

void btBrain::readTree(const QDomElement &tree, btNode *root, int depth)
{
    btNode *const outer = m_readingTree;
    m_readingTree = root;
    readContent(tree, root, 0, depth);
    m_readingTree = outer;
}

bool btBrain::parse(const QString &data, QDomDocument *document)
{
    const Refusal refused = refusal(data);
    if (!refused.what.isEmpty()) {
        btDocumentReading::report(btReadingProblem::Error, refused.line,
                                  QStringLiteral("%1 at line %2: document not read").arg(refused.what).arg(refused.line),
                                  refused.what + QStringLiteral(": document not read"));
        return false;
    }

    QString error;
    int line = 0;
    int column = 0;
    if (!document->setContent(data, &error, &line, &column)) {
        const QString what = QStringLiteral("behavior tree document is not well-formed XML: ") + error;
        btDocumentReading::report(btReadingProblem::Error, line,
                                  QStringLiteral("%1 at line %2, column %3").arg(what).arg(line).arg(column),
                                  QStringLiteral("%1 (column %2)").arg(what).arg(column));
        return false;
    }
    return true;
}

QList<btNode *> btBrain::createRoots(const QDomElement &trees)
{
    btFactory *factory = btFactory::instance();
    QList<btNode *> roots;
    for (QDomElement tree = trees.firstChildElement(); !tree.isNull(); tree = tree.nextSiblingElement()) {
        const int uid = tree.attribute(QStringLiteral("uid")).toInt();
        if (m_behaviorTrees.contains(uid)) {
            btDocumentReading::report(btReadingProblem::Warning, tree, QStringLiteral("tree uid %1 given again in ").arg(uid),
                                      QStringLiteral(": the content of both is read into this one"));
        }
        btNode *root = factory->createRootNode(tree, this);
        m_behaviorTrees.insert(uid, root);
        roots.append(root);
        m_treeDeclarations.append({uid, root->name(), btDocumentReading::lineOf(tree), false});
    }
    return roots;
}

void btBrain::noteUses(const QDomElement &trees, const QList<btNode *> &roots)
{
    QSet<QString> keys;
    for (QDomElement element = trees.firstChildElement(); !element.isNull(); element = nextElement(element, trees)) {
        if (element.hasAttribute(QStringLiteral("nodetype")))
            keys.insert(element.attribute(QStringLiteral("nodetype")));
    }
    for (btNodeTypeDeclaration &declaration : m_nodeTypeDeclarations)
        declaration.used = keys.contains(declaration.key);
    for (qsizetype i = 0; i < roots.size(); ++i)
        m_treeDeclarations[i].referenced = roots.at(i)->parentNode() != nullptr;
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

QList<int> btBrain::behaviorTreeUids() const
{
    QList<int> uids = m_behaviorTrees.keys();
    std::sort(uids.begin(), uids.end());
    return uids;
}

int btBrain::behaviorTreesCount()
{
    return m_behaviorTrees.count();
}

QList<btReadingProblem> btBrain::readingProblems() const
{
    return m_readingProblems;
}

QList<btNodeTypeDeclaration> btBrain::nodeTypeDeclarations() const
{
    return m_nodeTypeDeclarations;
}

QList<btTreeDeclaration> btBrain::treeDeclarations() const
{
    return m_treeDeclarations;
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
         definition = definition.nextSiblingElement()) {
        m_nodeTypeDeclarations.append(
            {definition.attribute(QStringLiteral("classname")), btDocumentReading::lineOf(definition), false});
        factory->initNodeType(definition);
    }
}

void btBrain::parseBehaviorTrees(QDomNode xNode, btNode *node, int nodeIndex)
{
    // A tree's root is the first child of nothing.
    Q_UNUSED(nodeIndex);
    readTree(xNode.toElement(), node, 0);
}

// What reading one element's content carries from one child element to the
// next: the node the content goes into, where it stands, and its decorators.
struct btBrain::Content
{
    btNode *node;
    // node's position among its parent's children.
    int nodeIndex;
    // node's level below its tree's root, moved down by each decorator.
    int level;
    // The innermost decorator read so far, and whether node already hangs
    // below it: node waits outside the tree from its first decorator until
    // its first child node or the end of its content.
    btNode *lastDecorator = nullptr;
    bool attached = true;
};

void btBrain::readContent(const QDomElement &element, btNode *node, int nodeIndex, int depth)
{
    if (!node)
        return;

    Content content{node, nodeIndex, depth};
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        if (child.hasAttribute(QStringLiteral("uid")))
            readTreeElement(child, content);
        else if (child.tagName() == QLatin1String("property"))
            btFactory::instance()->addProperty(node, child, this);
        else if (child.tagName() == QLatin1String("decorator"))
            readDecorator(child, content);
        else
            readNodeElement(child, content);
    }
    // A decorated node without child nodes still joins the tree below its
    // last decorator.
    attachBelowDecorators(content);
}

bool btBrain::fitsBelow(const QDomElement &child, int level)
{
    if (level + 1 <= maximumDepth)
        return true;
    btDocumentReading::report(btReadingProblem::Error, child,
                              QStringLiteral("behavior tree deeper than %1 levels at ").arg(maximumDepth),
                              QStringLiteral(": element left out"));
    return false;
}

void btBrain::readTreeElement(const QDomElement &tree, const Content &content)
{
    if (fitsBelow(tree, content.level))
        readTree(tree, m_behaviorTrees.value(tree.attribute(QStringLiteral("uid")).toInt()), content.level + 1);
}

void btBrain::readDecorator(const QDomElement &decoratorElement, Content &content)
{
    if (!fitsBelow(decoratorElement, content.level))
        return;
    btNode *decorator = content.lastDecorator ? btFactory::instance()->newObject(decoratorElement, content.lastDecorator, this)
                                              : wrapInFirstDecorator(decoratorElement, content);
    if (!decorator)
        return;
    content.lastDecorator = decorator;
    if (decoratorElement.hasChildNodes())
        readContent(decoratorElement, decorator, decorator->row(), content.level);
    decorator->doneParsingChildren();
    ++content.level;
}

btNode *btBrain::wrapInFirstDecorator(const QDomElement &decoratorElement, Content &content)
{
    btFactory *factory = btFactory::instance();
    btNode *parent = content.node->parentNode();
    if (!parent) {
        btDocumentReading::report(btReadingProblem::Error, decoratorElement, QStringLiteral("decorator of a tree root in "),
                                  QStringLiteral(": element left out"));
        return nullptr;
    }
    if (!factory->canCreate(decoratorElement.attribute(QStringLiteral("nodetype")), decoratorElement))
        return nullptr;
    // The node takes its place among its parent's children again when the
    // decorator cannot be made after all.
    if (parent->child(content.nodeIndex) != content.node)
        content.nodeIndex = content.node->row();
    parent->removeChild(content.nodeIndex);
    btNode *decorator = factory->newObject(decoratorElement, parent, this);
    if (decorator)
        content.attached = false;
    else
        parent->insertChild(content.nodeIndex, content.node);
    return decorator;
}

void btBrain::readNodeElement(const QDomElement &nodeElement, Content &content)
{
    if (!fitsBelow(nodeElement, content.level))
        return;
    attachBelowDecorators(content);
    btNode *made = btFactory::instance()->newObject(nodeElement, content.node, this);
    if (!made)
        return;
    if (nodeElement.hasChildNodes())
        readContent(nodeElement, made, content.node->childCount() - 1, content.level + 1);
    made->doneParsingChildren();
}

void btBrain::attachBelowDecorators(Content &content)
{
    if (content.attached)
        return;
    content.lastDecorator->appendChild(content.node);
    content.attached = true;
}
