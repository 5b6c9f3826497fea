#include <QApplication>

#include "closeonsignal.h"
#include "mainwindow.h"

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    // SIGTERM and SIGINT close the window as its close button does; the
    // handlers are in place before the window reads the document.
    CloseOnSignal closer;
    MainWindow window;
    closer.setWindow(&window);
    window.show();
    return application.exec();
}
