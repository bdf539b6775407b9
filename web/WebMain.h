#pragma once

#include <QStringList>

// oltc-web's command line: serve an archive, or add a user. The exit code.
int RunWeb(const QStringList& args);
QByteArray WebUsage();
