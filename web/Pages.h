#pragma once

#include "Fleet.h"

#include <QByteArray>
#include <QString>
#include <QUrlQuery>
#include <optional>

// The web view's pages as HTML: every text from the field escaped, plots as
// SVG, nothing loaded from elsewhere and no script (the policy forbids it).
enum class Lang { Zh, En };

// Chinese or English, whichever the browser names first; Chinese else.
Lang LangOf(const QByteArray& acceptLanguage);
QString Html(QStringView text); // escaped for text and attribute values

// A test as the test page shows it.
struct TestView {
    QString id;
    const ArchivedTest* meta = nullptr;
    TestRecord record;
    TransitionMarkers markers;
    JudgedTest judged;
    std::array<QString, 26> boxes;
    std::optional<TestRecord> baseline; // overlaid when asked for
    QString baselineId;
    int baselineShift = 0; // samples, so that the first t1 meet
};

QByteArray LoginPage(Lang lang, const QString& next, bool failed);
// A page of its own for what went wrong (the archive gone, nothing there).
// `reloadSeconds`: the page asks the browser to load it again after that long.
QByteArray ProblemPage(Lang lang, const QString& title, const QString& text, const QString& user,
                       int reloadSeconds = 0);
// `readAt`: when the list was read; `stale`: why it could not be read since.
QByteArray FleetPage(Lang lang, const QList<FleetDevice>& devices, const QUrlQuery& query,
                     const QString& user, int tests, const QDateTime& readAt = {},
                     const QString& stale = {});
QByteArray DevicePage(Lang lang, const DeviceDetail& device, const QString& user);
QByteArray TestPage(Lang lang, const TestView& view, const QString& user, bool overlay);

// The fleet's rows as the page orders them: failing first, then the newest.
QList<FleetDevice> OrderedFleet(QList<FleetDevice> devices, const QString& sort, bool descending,
                                const QString& filter, const QString& verdict);

QByteArray StyleSheet();
