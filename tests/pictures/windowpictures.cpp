// Takes the README's pictures of the window as a user sees it: run under a
// display server (scripts/window-pictures.sh runs it under xvfb-run) with
// the output directory as its argument. It plays the repository's document
// in a temporary directory and grabs the screen at each view: the window at
// its first size and at 1590 x 990, the Trees dock, the heat map, the chart of
// the interest figures, the smallest window with every dock docked, and a
// document that cannot be played.
#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <cstdio>

#include "game.h"
#include "interestchart.h"
#include "mainwindow.h"
#include "pace.h"
#include "threadrandom.h"
#include "treesdock.h"

namespace {

QString outputDirectory;

void settle(int ms)
{
    QTest::qWait(ms);
}

// The screen's pixels under the widget's window (no window manager draws
// frames here).
bool save(QWidget *widget, const QString &name)
{
    QWidget *window = widget->window();
    QScreen *screen = window->screen();
    const QRect area = window->frameGeometry();
    const QPixmap picture = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    const QString path = QDir(outputDirectory).filePath(name);
    const bool saved = picture.save(path);
    std::fprintf(stderr, "%s %s (%d x %d)\n", saved ? "wrote" : "could not write", qPrintable(path), area.width(),
                 area.height());
    return saved;
}

bool playing(const QString &document)
{
    RunOptions options;
    options.document = document;
    options.seed = 3;
    MainWindow window(options);
    window.move(0, 0);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return false;
    settle(2500);
    bool saved = save(&window, "window.png");

    // As View, Trees does it.
    window.treesDock()->toggleViewAction()->trigger();
    settle(1500);
    saved &= save(&window, "trees-dock.png");
    window.treesDock()->toggleViewAction()->trigger();

    window.visitsAction()->setChecked(true);
    settle(6000);
    saved &= save(&window, "visits-heat-map.png");

    window.interestDock()->show();
    window.interestDock()->move(window.frameGeometry().topRight() + QPoint(10, 0));
    if (!QTest::qWaitFor([&] { return window.interestChart()->history().size() >= 4; }, 120000))
        std::fputs("fewer than four games in two minutes\n", stderr);
    settle(200);
    saved &= save(window.interestDock(), "interest-over-games.png");

    window.interestDock()->setFloating(false);
    window.treesDock()->toggleViewAction()->trigger();
    window.resize(1, 1);
    settle(800);
    saved &= save(&window, "smallest-window.png");

    // The whole screen but its edge, as a maximised window under a
    // window manager.
    window.treesDock()->toggleViewAction()->trigger();
    window.resize(1590, 990);
    settle(1500);
    saved &= save(&window, "large-window.png");
    // The counter as it reads after 42 games.
    window.updateInterest(42);
    auto *counter = window.findChild<QWidget *>("lcdNumber");
    saved &= counter->grab().save(QDir(outputDirectory).filePath("game-counter.png"));
    window.close();
    return saved;
}

bool cannotPlay()
{
    // The working directory holds no document.
    RunOptions options;
    MainWindow window(options);
    window.move(0, 0);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return false;
    settle(800);
    const bool saved = save(&window, "document-problems.png");
    window.close();
    return saved;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fputs("usage: chase_window_pictures OUTPUT_DIRECTORY (under a display server)\n", stderr);
        return 2;
    }
    outputDirectory = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QLoggingCategory::setFilterRules(QStringLiteral("bough.debug=false\nchase.debug=false"));
    ThreadRandom::setRunSeed(3);
    Pace::setSpeed(4);
    QApplication application(argc, argv);
    const QString document = QStringLiteral(CHASE_SOURCE_DIR "/test.osbt.xml");
    QTemporaryDir work;
    QDir::setCurrent(work.path());
    const bool saved = playing(document) && cannotPlay();
    return saved ? 0 : 1;
}
