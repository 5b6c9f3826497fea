#include "treesdock.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

#include "treestatisticsmodel.h"

TreesDock::TreesDock(const QList<Game::DrivenFigure> &figures, QWidget *parent)
    : QDockWidget(tr("Trees"), parent)
{
    setObjectName(QStringLiteral("treesDock"));
    auto *content = new QWidget(this);
    auto *layout = new QVBoxLayout(content);
    sinceStart = new QCheckBox(tr("Counts since the start (not only this game)"), content);
    sinceStart->setObjectName(QStringLiteral("sinceStart"));
    layout->addWidget(sinceStart);
    tabWidget = new QTabWidget(content);
    tabWidget->setObjectName(QStringLiteral("treeTabs"));
    layout->addWidget(tabWidget);
    for (const Game::DrivenFigure &figure : figures) {
        auto *model = new TreeStatisticsModel(figure.tree, this);
        auto *view = new QTreeView(tabWidget);
        view->setObjectName(QStringLiteral("treeView_") + QString::number(views.size()));
        view->setModel(model);
        view->setUniformRowHeights(true);
        view->expandAll();
        view->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
        view->header()->setStretchLastSection(false);
        tabWidget->addTab(view, figure.name);
        views.append(view);
        models.append(model);
    }
    setWidget(content);
    content->setMinimumWidth(780);
    connect(sinceStart, &QCheckBox::toggled, this, [this](bool checked) {
        for (TreeStatisticsModel *model : std::as_const(models))
            model->setCounts(checked ? TreeStatisticsModel::SinceStart : TreeStatisticsModel::ThisGame);
    });
    timer.setInterval(refreshInterval);
    connect(&timer, &QTimer::timeout, this, &TreesDock::refresh);
}

QTabWidget *TreesDock::tabs() const
{
    return tabWidget;
}

QTreeView *TreesDock::view(int tab) const
{
    return views.value(tab, nullptr);
}

TreeStatisticsModel *TreesDock::model(int tab) const
{
    return models.value(tab, nullptr);
}

QCheckBox *TreesDock::sinceStartToggle() const
{
    return sinceStart;
}

bool TreesDock::isRefreshing() const
{
    return timer.isActive();
}

void TreesDock::markNewGame()
{
    for (TreeStatisticsModel *model : std::as_const(models))
        model->markNewGame();
}

void TreesDock::refresh()
{
    for (TreeStatisticsModel *model : std::as_const(models))
        model->refresh();
}

void TreesDock::showEvent(QShowEvent *event)
{
    refresh();
    timer.start();
    QDockWidget::showEvent(event);
}

void TreesDock::hideEvent(QHideEvent *event)
{
    timer.stop();
    QDockWidget::hideEvent(event);
}
