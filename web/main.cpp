#include "WebMain.h"

#include <QApplication>

int main(int argc, char** argv) {
    // The report's page is drawn without a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    return RunWeb(args);
}
