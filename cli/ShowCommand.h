#pragma once

#include "Analysis.h"
#include "ShownOptions.h"
#include "TestJson.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

struct ShowOptions {
    bool json = false;
    bool judge = false; // --judge: the test's verdict by the rules that need no campaign
    QString profile;    // --profile FILE
    QString baseline;   // --baseline FILE.cty
    ShownOptions shown; // --marker
    QStringList files;
};

// Parses the arguments after "show"; the error text when they are wrong.
std::optional<QString> ParseShowArgs(const QStringList& args, ShowOptions& options);

// Exit code 0, or 2 when an option or any of the files was bad (the other
// files are still shown). Names are printed as PrintedName prints them on
// streams that are terminals or not.
int RunShow(const QStringList& args, QByteArray& out, QByteArray& err, bool outTerminal = false,
            bool errTerminal = false);

QByteArray ShowUsage();
