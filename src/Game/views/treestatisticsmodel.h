// A read-only item model of one tree's shape and the counts of its nodes:
// name, node type, runs, successes, failures, success rate and, beside the
// children of a probabilistic selector, the child's current weight. The
// node on the path now running has one background, the last result of each
// node colours its text. refresh() reads the counts (from any thread's
// runs, without a lock) and tells the views what changed; the model shows
// the counts since the start of the run or since the last markNewGame().
#ifndef TREESTATISTICSMODEL_H
#define TREESTATISTICSMODEL_H

#include <QAbstractItemModel>
#include <QList>

#include "btnodestatistics.h"
#include "bttreeshape.h"

class QFont;
class btNode;
class btProbSelectorNode;

class TreeStatisticsModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum Column { NameColumn, TypeColumn, RunsColumn, SuccessesColumn, FailuresColumn, RateColumn, WeightColumn,
                  ColumnCount };
    enum Counts { SinceStart, ThisGame };

    explicit TreeStatisticsModel(btNode *tree, QObject *parent = nullptr);

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void setCounts(Counts counts);
    Counts counts() const;
    // Counts from now on make up this game's.
    void markNewGame();
    // Reads every node's counts and the selectors' weights.
    void refresh();

    // The colours: of the path now running (background), of a last success
    // and failure (text, which a failure also sets in italics). Meant for a
    // white base.
    static QColor pathColor();
    static QColor succeededColor();
    static QColor failedColor();

private:
    struct Row
    {
        btShapeEntry entry;
        // Position among the parent's children in the model.
        int row = 0;
        // The probabilistic selector the node is a child of, if it is one,
        // and the child's index there.
        btProbSelectorNode *selector = nullptr;
        int place = -1;
        btNodeStatistics read;
        btNodeStatistics atGameStart;
        // The weight the parent selector gives this child; negative when
        // the parent is no probabilistic selector.
        float weight = -1;
    };
    static QFont italic();
    btNodeStatistics shown(const Row &row) const;
    QVariant display(const Row &row, int column) const;
    // Every row's count columns.
    void countsChanged();

    QList<Row> rows;
    Counts mode = ThisGame;
};

#endif
