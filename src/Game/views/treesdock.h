// The window's "Trees" dock: one tab per figure driven by a tree ("player",
// "guard", or "guard 1", "guard 2", ... when there are several), each a
// tree view over that figure's TreeStatisticsModel, a legend of its colours
// and a toggle between the counts of this game and those since the start.
// While the dock is shown a timer in the GUI thread refreshes the counts, at
// most 10 times a second.
#ifndef TREESDOCK_H
#define TREESDOCK_H

#include <QDockWidget>
#include <QList>
#include <QTimer>

#include "game.h"

class QCheckBox;
class QLabel;
class QTabWidget;
class QTreeView;
class TreeStatisticsModel;

class TreesDock : public QDockWidget
{
    Q_OBJECT
public:
    explicit TreesDock(QWidget *parent = nullptr);
    TreesDock(const QList<Game::DrivenFigure> &figures, QWidget *parent = nullptr);

    // Milliseconds between two refreshes.
    static constexpr int refreshInterval = 100;

    // Replaces the tabs by one for each of figures (none: no tab).
    void setFigures(const QList<Game::DrivenFigure> &figures);
    // The tabs' names for figures, in their order.
    static QStringList tabNames(const QList<Game::DrivenFigure> &figures);

    QTabWidget *tabs() const;
    QTreeView *view(int tab) const;
    TreeStatisticsModel *model(int tab) const;
    QCheckBox *sinceStartToggle() const;
    QLabel *legend() const;
    bool isRefreshing() const;

public slots:
    // The game counts start again from here.
    void markNewGame();
    void refresh();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QTreeView *createView(TreeStatisticsModel *model);
    QLabel *createLegend(QWidget *parent);

    QTabWidget *tabWidget = nullptr;
    QCheckBox *sinceStart = nullptr;
    QLabel *colourLegend = nullptr;
    QList<QTreeView *> views;
    QList<TreeStatisticsModel *> models;
    QTimer timer;
};

#endif
