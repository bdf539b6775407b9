#include "WebMain.h"

#include <QApplication>

int main(int argc, char** argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    // What needs no server starts no application: its help stays its own.
    for (const QString& a : args)
        if (a == u"--help" || a == u"-h" || a == u"--version" || a == u"--add-user")
            return RunWeb(args);
    // The report's page is drawn without a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return RunWeb(args);
}
