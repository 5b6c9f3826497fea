#include <QApplication>

#include "closeonsignal.h"
#include "mainwindow.h"

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    MainWindow window;
    // SIGTERM and SIGINT close the window as its close button does.
    CloseOnSignal closer(&window);
    window.show();
    return application.exec();
}
