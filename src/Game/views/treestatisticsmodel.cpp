/*
 * Flattens a tree into a list of rows once, in the constructor; after that only the statistics and
 * weights in the rows change. An index carries its node's position in that list as its internal
 * id, which is how index(), parent() and data() find their entry. refresh() copies the nodes'
 * statistics into the rows and signals those that differ, and markNewGame() keeps a second copy to
 * count from. data() answers from these copies, so a view paints the state of the last refresh.
 */
#include "treestatisticsmodel.h"

#include <QColor>
#include <QFont>

#include "btnode.h"
#include "btprobabilisticselectornode.h"

TreeStatisticsModel::TreeStatisticsModel(btNode *tree, QObject *parent)
    : QAbstractItemModel(parent)
{
    const QList<btShapeEntry> shape = btTreeShape(tree);
    rows.reserve(shape.size());
    for (const btShapeEntry &entry : shape)
        rows.append({entry, 0, nullptr, -1, {}, {}, -1});
    // Two numbers must be kept apart: a node's position in rows and its row among its siblings. If
    // the root's children are at positions 1 and 4, the entry at 4 gets row 1. The root keeps row
    // 0.
    for (Row &each : rows) {
        for (qsizetype i = 0; i < each.entry.children.size(); ++i)
            rows[each.entry.children.at(i)].row = int(i);
        if (each.entry.parent < 0)
            continue;
        btNode *parentNode = rows.at(each.entry.parent).entry.node;
        // The cast gives nullptr for a parent of another type, and the child's weight then stays
        // at -1.
        each.selector = qobject_cast<btProbSelectorNode *>(parentNode->type());
        // The child's place in its parent, not in the model: the same where
        // a shared tree is met again.
        if (each.selector)
            each.place = int(parentNode->children().indexOf(each.entry.node));
    }
    refresh();
}

QModelIndex TreeStatisticsModel::index(int row, int column, const QModelIndex &parent) const
{
    if (row < 0 || column < 0 || column >= ColumnCount)
        return QModelIndex();
    // The root is the single top-level row and sits at position 0 in the list.
    if (!parent.isValid())
        return row == 0 && !rows.isEmpty() ? createIndex(row, column, quintptr(0)) : QModelIndex();
    if (parent.model() != this || parent.column() != 0)
        return QModelIndex();
    const QList<int> &children = rows.at(int(parent.internalId())).entry.children;
    if (row >= children.size())
        return QModelIndex();
    // The id is the child's position in the list, not its row: with children at 1 and 4, row 1
    // gets id 4.
    return createIndex(row, column, quintptr(children.at(row)));
}

QModelIndex TreeStatisticsModel::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return QModelIndex();
    const int parentRow = rows.at(int(child.internalId())).entry.parent;
    if (parentRow < 0)
        return QModelIndex();
    // The parent's index needs its row among its own siblings, while the id is its position in the
    // list. It must match what index() makes for the same node.
    return createIndex(rows.at(parentRow).row, 0, quintptr(parentRow));
}

int TreeStatisticsModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return rows.isEmpty() ? 0 : 1;
    // Children hang on the first column only, in step with index().
    if (parent.column() != 0)
        return 0;
    return int(rows.at(int(parent.internalId())).entry.children.size());
}

int TreeStatisticsModel::columnCount(const QModelIndex &parent) const
{
    Q_UNUSED(parent);
    return ColumnCount;
}

btNodeStatistics TreeStatisticsModel::shown(const Row &row) const
{
    // With 50 runs at the mark and 62 at the last refresh, this game's count is 12. The colours
    // are taken from row.read directly, so they do not depend on the mode.
    return mode == ThisGame ? row.read.since(row.atGameStart) : row.read;
}

QVariant TreeStatisticsModel::display(const Row &row, int column) const
{
    const btNodeStatistics counts = shown(row);
    switch (column) {
    case NameColumn:
        // A shared tree met again: its nodes are listed where it was met first.
        return row.entry.firstMet >= 0 ? row.entry.name + tr(" (again)") : row.entry.name;
    case TypeColumn:
        return row.entry.typeKey;
    case RunsColumn:
        return counts.runs;
    case SuccessesColumn:
        return counts.successes;
    case FailuresColumn:
        return counts.failures;
    case RateColumn:
        // An empty cell tells a node with no result yet from one that has only failed. A rate of
        // 0.75 shows as 75.0 %.
        if (counts.successes + counts.failures == 0)
            return QString();
        return QStringLiteral("%1 %").arg(counts.successRate() * 100.0, 0, 'f', 1);
    case WeightColumn:
        // Only a negative weight means none; a weight of 0 is shown.
        return row.weight < 0 ? QVariant(QString()) : QVariant(QString::number(double(row.weight), 'g', 3));
    default:
        return QVariant();
    }
}

QVariant TreeStatisticsModel::data(const QModelIndex &index, int role) const
{
    // An id from another model would point at an unrelated row here, or past the end.
    if (!index.isValid() || index.model() != this)
        return QVariant();
    const Row &row = rows.at(int(index.internalId()));
    switch (role) {
    case Qt::DisplayRole:
        return display(row, index.column());
    case Qt::BackgroundRole:
        return row.read.onPath ? QVariant(pathColor()) : QVariant();
    case Qt::ForegroundRole:
        if (row.read.lastResult == btNodeStatistics::Succeeded)
            return succeededColor();
        if (row.read.lastResult == btNodeStatistics::Failed)
            return failedColor();
        return QVariant();
    case Qt::FontRole:
        // Not by colour alone: a failure is also set in italics.
        return row.read.lastResult == btNodeStatistics::Failed ? QVariant(italic()) : QVariant();
    case Qt::TextAlignmentRole:
        // Relies on the order of the Column enum: the numeric columns start at RunsColumn.
        return index.column() >= RunsColumn ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    default:
        return QVariant();
    }
}

QVariant TreeStatisticsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case NameColumn: return tr("Node");
    case TypeColumn: return tr("Type");
    case RunsColumn: return tr("Runs");
    case SuccessesColumn: return tr("Successes");
    case FailuresColumn: return tr("Failures");
    case RateColumn: return tr("Success rate");
    case WeightColumn: return tr("Weight");
    default: return QVariant();
    }
}

void TreeStatisticsModel::setCounts(Counts counts)
{
    if (counts == mode)
        return;
    mode = counts;
    countsChanged();
}

void TreeStatisticsModel::countsChanged()
{
    // One signal can cover only rows under the same parent, so each row sends its own. The range
    // from runs to rate takes in the columns that depend on the mode.
    for (qsizetype i = 0; i < rows.size(); ++i)
        emit dataChanged(createIndex(rows.at(i).row, RunsColumn, quintptr(i)),
                         createIndex(rows.at(i).row, RateColumn, quintptr(i)));
}

TreeStatisticsModel::Counts TreeStatisticsModel::counts() const
{
    return mode;
}

void TreeStatisticsModel::markNewGame()
{
    // Read from the node itself, as row.read may be older. The refresh comes after the marks, so
    // that the shown counts are not older than what they are counted from.
    for (Row &row : rows)
        row.atGameStart = row.entry.node->statistics();
    refresh();
    // refresh() signals only rows whose raw counts moved, but the new mark changes the shown
    // counts of the others as well.
    if (mode == ThisGame)
        countsChanged();
}

void TreeStatisticsModel::refresh()
{
    for (qsizetype i = 0; i < rows.size(); ++i) {
        Row &row = rows[i];
        const btNodeStatistics before = row.read;
        const float weightBefore = row.weight;
        row.read = row.entry.node->statistics();
        if (row.selector) {
            const QList<float> weights = row.selector->publishedWeights();
            // A place outside the published list gives -1, which leaves the cell blank.
            row.weight = row.place >= 0 && row.place < weights.size() ? weights.at(row.place) : -1;
        }
        if (before.runs != row.read.runs || before.successes != row.read.successes
            || before.failures != row.read.failures || before.lastResult != row.read.lastResult
            || before.onPath != row.read.onPath || weightBefore != row.weight) {
            // The whole row is signalled because the colours and italics apply to every column. An
            // idle tree sends nothing, which keeps frequent refreshes cheap.
            emit dataChanged(createIndex(row.row, 0, quintptr(i)), createIndex(row.row, ColumnCount - 1, quintptr(i)));
        }
    }
}

QFont TreeStatisticsModel::italic()
{
    // Only the italic is set, so the view's own family and size still apply.
    QFont font;
    font.setItalic(true);
    return font;
}

// A node can be on the path and still carry its last result, so both text colours have to be
// readable on this one.
QColor TreeStatisticsModel::pathColor()
{
    return QColor(255, 214, 102);
}

// Dark enough for a contrast of at least 4.5:1 on white and on the path's
// amber alike.
QColor TreeStatisticsModel::succeededColor()
{
    return QColor(0, 100, 0);
}

QColor TreeStatisticsModel::failedColor()
{
    return QColor(170, 0, 0);
}
