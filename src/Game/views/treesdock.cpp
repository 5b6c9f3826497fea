/*
 * Builds one tab per driven figure and keeps the figures current with a timer that runs between
 * the show and hide events. views and models are parallel lists in tab order, rebuilt together by
 * setFigures, so one tab number finds both. The count toggle, the new-game mark and the refresh go
 * to the models, whose signals bring the views up to date. The constructor makes the check box and
 * the tab widget before it calls setFigures, which reads both.
 */
#include "treesdock.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

#include "btnode.h"
#include "treestatisticsmodel.h"

TreesDock::TreesDock(QWidget *parent)
    : TreesDock({}, parent)
{
}

TreesDock::TreesDock(const QList<Game::DrivenFigure> &figures, QWidget *parent)
    : QDockWidget(tr("Trees"), parent)
{
    setObjectName(QStringLiteral("treesDock"));
    auto *content = new QWidget(this);
    auto *layout = new QVBoxLayout(content);
    sinceStart = new QCheckBox(tr("Counts since the start (not only this game)"), content);
    sinceStart->setObjectName(QStringLiteral("sinceStart"));
    layout->addWidget(sinceStart);
    colourLegend = createLegend(content);
    layout->addWidget(colourLegend);
    tabWidget = new QTabWidget(content);
    tabWidget->setObjectName(QStringLiteral("treeTabs"));
    layout->addWidget(tabWidget);
    setWidget(content);
    content->setMinimumWidth(780);
    // The list is read when the box is toggled, so models made by a later setFigures are covered
    // too.
    connect(sinceStart, &QCheckBox::toggled, this, [this](bool checked) {
        for (TreeStatisticsModel *model : std::as_const(models))
            model->setCounts(checked ? TreeStatisticsModel::SinceStart : TreeStatisticsModel::ThisGame);
    });
    timer.setInterval(refreshInterval);
    connect(&timer, &QTimer::timeout, this, &TreesDock::refresh);
    setFigures(figures);
}

QLabel *TreesDock::createLegend(QWidget *parent)
{
    const auto swatch = [](const QString &style, const QString &text) {
        return QStringLiteral("<span style=\"%1\">&nbsp;%2&nbsp;</span>").arg(style, text);
    };
    // The legend takes its colours from the model, so it stays in step with what the rows show.
    const QString path = TreeStatisticsModel::pathColor().name();
    const QString legend =
        swatch(QStringLiteral("background-color:%1").arg(path), tr("amber background: running now")) + QStringLiteral(" &nbsp; ")
        + swatch(QStringLiteral("color:%1").arg(TreeStatisticsModel::succeededColor().name()), tr("green text: last run succeeded"))
        + QStringLiteral(" &nbsp; ")
        + swatch(QStringLiteral("color:%1;font-style:italic").arg(TreeStatisticsModel::failedColor().name()),
                 tr("red italics: last run failed"))
        + QStringLiteral(" &nbsp; ") + tr("black: not run yet");
    auto *label = new QLabel(legend, parent);
    label->setObjectName(QStringLiteral("treesLegend"));
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    return label;
}

QStringList TreesDock::tabNames(const QList<Game::DrivenFigure> &figures)
{
    // Guards are counted first because the first one's name depends on whether another follows:
    // one is "guard", two are "guard 1" and "guard 2".
    int guards = 0;
    for (const Game::DrivenFigure &figure : figures)
        guards += figure.isPlayer ? 0 : 1;
    QStringList names;
    int guard = 0;
    for (const Game::DrivenFigure &figure : figures) {
        if (figure.isPlayer)
            names << tr("player");
        else
            names << (guards > 1 ? tr("guard %1").arg(++guard) : tr("guard"));
    }
    return names;
}

void TreesDock::setFigures(const QList<Game::DrivenFigure> &figures)
{
    // removeTab does not delete the page, so that is done by hand. The views go before their
    // models, so no view is left on a deleted model. The tab at 0 is taken each time because the
    // rest move up.
    while (tabWidget->count() > 0) {
        QWidget *page = tabWidget->widget(0);
        tabWidget->removeTab(0);
        delete page;
    }
    qDeleteAll(models);
    views.clear();
    models.clear();
    const QStringList names = tabNames(figures);
    for (int i = 0; i < figures.size(); ++i) {
        auto *model = new TreeStatisticsModel(figures.at(i).tree, this);
        // A new model starts with this game's counts, so it has to be given the check box's
        // present state.
        model->setCounts(sinceStart->isChecked() ? TreeStatisticsModel::SinceStart : TreeStatisticsModel::ThisGame);
        QTreeView *view = createView(model);
        tabWidget->addTab(view, names.at(i));
        // The tree's name is read here, so a figure's tree must not be null.
        tabWidget->setTabToolTip(i, tr("%1, driven by the tree \"%2\"").arg(figures.at(i).name, figures.at(i).tree->name()));
        views.append(view);
        models.append(model);
    }
}

QTreeView *TreesDock::createView(TreeStatisticsModel *model)
{
    auto *view = new QTreeView(tabWidget);
    // The view is appended to the list only after this returns, so the size is its own tab number,
    // starting from treeView_0.
    view->setObjectName(QStringLiteral("treeView_") + QString::number(views.size()));
    // The text colours are chosen against a white base, whatever the theme.
    QPalette palette = view->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    view->setPalette(palette);
    view->setModel(model);
    view->setUniformRowHeights(true);
    // Expands the rows present now, so it has to come after setModel.
    view->expandAll();
    view->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    view->header()->setStretchLastSection(false);
    return view;
}

QTabWidget *TreesDock::tabs() const
{
    return tabWidget;
}

QTreeView *TreesDock::view(int tab) const
{
    // A tab number out of range, -1 included, gives nullptr.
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

QLabel *TreesDock::legend() const
{
    return colourLegend;
}

bool TreesDock::isRefreshing() const
{
    return timer.isActive();
}

void TreesDock::markNewGame()
{
    // Works while the dock is hidden too, since it does not depend on the timer.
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
    // The counts may be old after a time hidden, and the timer's first timeout comes only after a
    // full interval.
    refresh();
    timer.start();
    QDockWidget::showEvent(event);
}

void TreesDock::hideEvent(QHideEvent *event)
{
    timer.stop();
    QDockWidget::hideEvent(event);
}
