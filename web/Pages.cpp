/*
 * Renders the web view's pages as HTML strings in Chinese or English, chosen per request by
 * LangOf, with every page wrapped by Layout in one head, header and stylesheet link. The fleet
 * page filters and sorts FleetDevice rows through OrderedFleet and builds sort links that keep the
 * rest of the query. The device page draws each tap's trends as SVG through TrendPlot and lists
 * campaigns through TapTable. The test page draws each drawn phase's waveform with its four
 * markers and an optional baseline overlay, then the results, findings and downloads. Text from
 * the archive or the query goes through Html before it enters the markup.
 */
#include "Pages.h"

#include "ParamLists.h"

#include <QDateTime>
#include <QPointF>
#include <QRectF>
#include <QStringList>
#include <QTranslator>
#include <algorithm>
#include <cmath>
#include <memory>

namespace {

const char* const kPhaseColours[3] = {"#c89600", "#1f8a3b", "#c0392b"}; // A yellow, B green, C red
// Sample indices read per phase run from 1 to this; the wave boxes span kSamples / 10 on x, which
// the axis end marks as 268.8 ms.
constexpr int kSamples = 2688;

// Both literals are UTF-8, so the Chinese text survives whatever the source charset; any language
// other than Zh gets the English.
QString Tr(Lang lang, const char* zh, const char* en) {
    return lang == Lang::Zh ? QString::fromUtf8(zh) : QString::fromUtf8(en);
}

// A finding in the page's language, whatever the program's: the judge's
// English is loaded once, beside the installed translations.
QString Words(Lang lang, const Finding& finding) {
    // Loaded on the first call only; a failed load leaves the pointer null for the life of the
    // program, and English pages then fall back to the finding's own text.
    static const std::unique_ptr<QTranslator> english = [] {
        auto translator = std::make_unique<QTranslator>();
        if (!translator->load(QStringLiteral(":/i18n/judge_en.qm")))
            translator.reset();
        return translator;
    }();
    // Chinese pages pass no translator, so FindingText uses whatever translation it applies
    // without one.
    if (lang == Lang::En && !english)
        return finding.text;
    return FindingText(finding, lang == Lang::En ? english.get() : nullptr);
}

// Unknown, and any value outside the three cases, falls out of the switch to the "unknown"
// wording.
QString VerdictWords(Lang lang, Verdict v) {
    switch (v) {
    case Verdict::Pass:
        return Tr(lang, "合格", "pass");
    case Verdict::Fail:
        return Tr(lang, "不合格", "fail");
    case Verdict::Unknown:
        break;
    }
    return Tr(lang, "无法判断", "unknown");
}

// The span's class is v-pass, v-fail or v-unknown, which the stylesheet colours.
QString VerdictCell(Lang lang, Verdict v) {
    return QStringLiteral("<span class=\"v-%1\">%2</span>")
        .arg(VerdictName(v), Html(VerdictWords(lang, v)));
}

QString Number(double v, int decimals) {
    return QString::number(v, 'f', decimals);
}

// Every page's frame: the Content-Security-Policy meta allows only the site's own styles, images
// from the site or data URLs, and forms posting back to the site, so pages carry no scripts.
QString Layout(Lang lang, const QString& title, const QString& body, const QString& user,
               int reloadSeconds = 0) {
    QString out =
        QStringLiteral("<!DOCTYPE html>\n<html lang=\"%1\"><head><meta charset=\"utf-8\">"
                       "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
                       "style-src 'self'; img-src 'self' data:; form-action 'self'; "
                       "base-uri 'none'\">"
                       "<meta name=\"viewport\" content=\"width=device-width, "
                       "initial-scale=1\"><title>%2</title>"
                       "<link rel=\"stylesheet\" href=\"/static/style.css\"></head><body>")
            .arg(lang == Lang::Zh ? "zh-CN" : "en", Html(title));
    // The title text is escaped, so the only "<title>" in the head is the tag itself and the
    // refresh meta lands just before it.
    if (reloadSeconds > 0)
        out.replace(QStringLiteral("<title>"),
                    QStringLiteral("<meta http-equiv=\"refresh\" content=\"%1\"><title>")
                        .arg(reloadSeconds));
    out += QStringLiteral("<header><a class=\"home\" href=\"/\">%1</a>")
               .arg(Tr(lang, "分接开关机队", "Tap changer fleet"));
    // The logout form appears only for a signed-in user; the login page passes an empty user and
    // gets none.
    if (!user.isEmpty())
        out += QStringLiteral("<form method=\"post\" action=\"/logout\"><span>%1</span> "
                              "<button type=\"submit\">%2</button></form>")
                   .arg(Html(user), Tr(lang, "退出", "Log out"));
    out += QStringLiteral("</header><main>") + body + QStringLiteral("</main></body></html>\n");
    return out;
}

// Rebuilds the current query with only sort and dir replaced, so the filter and verdict choice
// survive a click on a column head.
QString SortLink(const QString& key, const QString& label, const QUrlQuery& query) {
    QUrlQuery q = query;
    const bool same = q.queryItemValue("sort") == key;
    // Clicking the column already sorted ascending (or with no dir) asks for descending; clicking
    // it while descending, or any other column, asks for ascending.
    const bool desc = same && q.queryItemValue("dir") != u"desc";
    q.removeAllQueryItems("sort");
    q.removeAllQueryItems("dir");
    q.addQueryItem("sort", key);
    q.addQueryItem("dir", desc ? "desc" : "asc");
    return QStringLiteral("<a href=\"/?%1\">%2</a>")
        .arg(Html(q.toString(QUrl::FullyEncoded)), Html(label));
}

// Lower ranks sort first: Fail 0, Unknown 1, Pass 2.
int VerdictRank(Verdict v) {
    return v == Verdict::Fail ? 0 : v == Verdict::Unknown ? 1 : 2;
}

// A line plot of points (x, y) in a box, the axes' ends written.
struct Series {
    QString colour;
    QList<QPointF> points;
    bool dashed = false;
};

// Maps data coordinates into the box: x grows right from box.left(), y grows up from box.bottom()
// because SVG's y points down.
QString Polyline(const Series& s, double x0, double x1, double y0, double y1, const QRectF& box) {
    QString pts;
    pts.reserve(int(s.points.size()) * 12);
    for (const QPointF& p : s.points) {
        // A zero or inverted range puts every point at the box's middle instead of dividing by
        // zero.
        const double x = box.left() + (x1 > x0 ? (p.x() - x0) / (x1 - x0) : 0.5) * box.width();
        const double y = box.bottom() - (y1 > y0 ? (p.y() - y0) / (y1 - y0) : 0.5) * box.height();
        pts += Number(x, 1) + u',' + Number(y, 1) + u' ';
    }
    return QStringLiteral("<polyline fill=\"none\" stroke=\"%1\" stroke-width=\"1.2\"%2 "
                          "points=\"%3\"/>")
        .arg(s.colour, s.dashed ? QStringLiteral(" stroke-dasharray=\"4 3\"") : QString(),
             pts.trimmed());
}

// The samples of a phase, at most two a column (its least and its most).
QList<QPointF> WavePoints(const TestRecord& record, int phase, int shift, int columns) {
    QList<QPointF> out;
    // Samples per column, at least 1; with 900 columns it is 2688 / 900 = 2, so the loop makes
    // 1344 columns of up to two points each.
    const int per = std::max(1, kSamples / columns);
    // Indices are 1-based and run through kSamples inclusive, and the phase's channel is phase +
    // 1.
    for (int start = 1; start <= kSamples; start += per) {
        int lo = start, hi = start;
        // The min clamps the last column so it never reads past kSamples.
        for (int i = start; i < std::min(start + per, kSamples + 1); ++i) {
            if (record.SampleAt(phase + 1, i) < record.SampleAt(phase + 1, lo))
                lo = i;
            if (record.SampleAt(phase + 1, i) > record.SampleAt(phase + 1, hi))
                hi = i;
        }
        // The lower index is emitted first, so the line runs forward in time within a column; when
        // lo equals hi the same point appears twice.
        for (int i : {std::min(lo, hi), std::max(lo, hi)})
            if (i + shift >= 0 && i + shift <= kSamples) // a shifted overlay stays in its box
                out << QPointF((i + shift) / 10.0, record.SampleAt(phase + 1, i) / 100.0);
    }
    return out;
}

// Needs at least one point (front and back are read). x is days since the first test; y is T, or
// both R1 and R2 when `resistance` is set.
QString TrendPlot(Lang lang, const TapTrend& trend, bool resistance) {
    const QRectF box(48, 10, 560, 130);
    QList<Series> series;
    double y0 = 1e300, y1 = -1e300;
    const QDate first = trend.points.front().date, last = trend.points.back().date;
    // At least one day, so a single test or tests on one day still divide by a nonzero span.
    const double x1 = std::max<qint64>(1, first.daysTo(last));
    for (int p = 0; p < 3; ++p)
        for (int which = 0; which < (resistance ? 2 : 1); ++which) {
            // R2 is the second series of a phase and drawn dashed; R1 and T are solid.
            Series s{kPhaseColours[p], {}, which == 1};
            for (const TrendPoint& pt : trend.points) {
                const PhaseValues& v = pt.phases[p];
                if (!v.drawn || !v.found)
                    continue;
                const double y = resistance ? (which ? v.R2 : v.R1) : v.T;
                s.points << QPointF(first.daysTo(pt.date), y);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
            if (!s.points.isEmpty())
                series << s;
        }
    if (series.isEmpty())
        return QStringLiteral("<p class=\"note\">%1</p>")
            .arg(Tr(lang, "没有可画的数值", "no values to draw"));
    // The padding is 5% of the span but never below 0.01 Ω or 0.1 ms, so a flat line still has
    // height: T values from 10.0 to 12.0 give pad max(0.1, 0.1) = 0.1 and a range of 9.9 to 12.1.
    const double pad = std::max(0.05 * (y1 - y0), resistance ? 0.01 : 0.1);
    y0 -= pad;
    y1 += pad;
    QString svg = QStringLiteral("<svg class=\"trend\" viewBox=\"0 0 620 170\" role=\"img\">"
                                 "<rect x=\"48\" y=\"10\" width=\"560\" height=\"130\" "
                                 "fill=\"#fff\" stroke=\"#999\"/>");
    for (const Series& s : series)
        svg += Polyline(s, 0, x1, y0, y1, box);
    // Each test a dot of its phase's colour that opens the test.
    for (const TrendPoint& pt : trend.points) {
        svg += QStringLiteral("<a href=\"/tests/%1\">").arg(pt.id);
        for (int p = 0; p < 3; ++p) {
            const PhaseValues& v = pt.phases[p];
            if (!v.drawn || !v.found)
                continue;
            const double x = box.left() + first.daysTo(pt.date) / x1 * box.width();
            for (double value : resistance ? QList<double>{v.R1, v.R2} : QList<double>{v.T}) {
                const double y = box.bottom() - (value - y0) / (y1 - y0) * box.height();
                svg += QStringLiteral("<circle cx=\"%1\" cy=\"%2\" r=\"2.5\" fill=\"%3\"/>")
                           .arg(Number(x, 1), Number(y, 1), kPhaseColours[p]);
            }
        }
        svg += QStringLiteral("</a>");
    }
    // The baseline's dashed line is drawn only when there is more than one test to set it apart
    // from.
    for (const TrendPoint& pt : trend.points) {
        const double x = box.left() + first.daysTo(pt.date) / x1 * box.width();
        if (trend.points.size() == 1)
            continue;
        if (pt.baseline)
            svg += QStringLiteral("<line x1=\"%1\" x2=\"%1\" y1=\"10\" y2=\"140\" stroke=\"#36c\" "
                                  "stroke-dasharray=\"2 2\"/><text x=\"%1\" y=\"152\" "
                                  "class=\"base\" text-anchor=\"middle\">%2</text>")
                       .arg(Number(x, 1), Tr(lang, "基准", "baseline"));
    }
    // Axis ends: the padded top and bottom values at left, the first and last days below, and the
    // unit in the middle.
    svg += QStringLiteral("<text x=\"44\" y=\"18\" text-anchor=\"end\">%1</text>"
                          "<text x=\"44\" y=\"140\" text-anchor=\"end\">%2</text>"
                          "<text x=\"48\" y=\"166\">%3</text>"
                          "<text x=\"608\" y=\"166\" text-anchor=\"end\">%4</text>"
                          "<text x=\"330\" y=\"166\" text-anchor=\"middle\">%5</text></svg>")
               .arg(Number(y1, 2), Number(y0, 2), first.toString(Qt::ISODate),
                    last.toString(Qt::ISODate),
                    resistance ? Tr(lang, "R1 实线 / R2 虚线 (Ω)", "R1 solid / R2 dashed (Ω)")
                               : QStringLiteral("T (ms)"));
    return svg;
}

// One row per judged test of the campaign, in the campaign's order, with a link to the test.
QString TapTable(Lang lang, const FleetCampaign& c) {
    QString out = QStringLiteral("<table class=\"taps\"><thead><tr><th>%1</th><th>%2</th>")
                      .arg(Tr(lang, "档位", "Tap"), Tr(lang, "结论", "Verdict"));
    // Heads run T for phases A, B, C, then R1, then R2; arg fills %1 first, so each head reads
    // phase letter then quantity, as "AT".
    for (const char* v : {"T", "R1", "R2"})
        for (char p : {'A', 'B', 'C'})
            out += QStringLiteral("<th>%1%2</th>").arg(QChar(p)).arg(QLatin1String(v));
    out += QStringLiteral("<th></th></tr></thead><tbody>");
    for (const JudgedTest& t : c.tests) {
        out += QStringLiteral("<tr class=\"r-%1\"><td>%2</td><td>%3</td>")
                   .arg(VerdictName(t.verdict), Html(ItemText(StepTexts(), t.step)),
                        VerdictCell(lang, t.verdict));
        // Quantity outer and phase inner, to match the head's order; a phase not drawn or without
        // a found value shows a dash.
        for (int which = 0; which < 3; ++which)
            for (const PhaseValues& v : t.phases)
                out += QStringLiteral("<td class=\"n\">%1</td>")
                           .arg(!v.drawn || !v.found ? QStringLiteral("–")
                                : which == 0         ? Number(v.T, 1)
                                : which == 1         ? Number(v.R1, 2)
                                                     : Number(v.R2, 2));
        out += QStringLiteral("<td><a href=\"/tests/%1\">%2</a></td></tr>")
                   .arg(t.id, Tr(lang, "查看", "open"));
    }
    return out + QStringLiteral("</tbody></table>");
}

} // namespace

// The first listed tag beginning with zh or en decides, ignoring q weights: "en-US,zh;q=0.8" gives
// English; with neither, or an empty header, Chinese.
Lang LangOf(const QByteArray& acceptLanguage) {
    for (const QByteArray& part : acceptLanguage.split(',')) {
        // The part before ';' drops any q weight, and lowering makes "ZH-cn" match too.
        const QByteArray tag = part.split(';').front().trimmed().toLower();
        if (tag.startsWith("zh"))
            return Lang::Zh;
        if (tag.startsWith("en"))
            return Lang::En;
    }
    return Lang::Zh;
}

// Escapes the five characters that could end an attribute or open a tag, so archive and query text
// can sit in both element and attribute content.
QString Html(QStringView text) {
    QString out;
    out.reserve(text.size() + 16);
    for (QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        case '\'':
            out += QLatin1String("&#39;");
            break;
        default:
            // Control characters of the field's texts shown, never acted on.
            if (c.unicode() < 0x20 && c != u'\t')
                out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QChar(u'0'));
            else
                out += c;
        }
    }
    return out;
}

// `next` goes back in a hidden field, escaped, so the login form can return the user where they
// were headed.
QByteArray LoginPage(Lang lang, const QString& next, bool failed) {
    QString body =
        QStringLiteral("<form class=\"login\" method=\"post\" action=\"/login\"><h1>%1</h1>")
            .arg(Tr(lang, "登录", "Log in"));
    if (failed)
        body += QStringLiteral("<p class=\"error\">%1</p>")
                    .arg(Tr(lang, "用户名或密码错误", "Wrong user name or password"));
    body += QStringLiteral("<label>%1 <input name=\"user\" autocomplete=\"username\" required>"
                           "</label><label>%2 <input name=\"password\" type=\"password\" "
                           "autocomplete=\"current-password\" required></label>"
                           "<input type=\"hidden\" name=\"next\" value=\"%3\">"
                           "<button type=\"submit\">%4</button></form>")
                .arg(Tr(lang, "用户", "User"), Tr(lang, "密码", "Password"), Html(next),
                     Tr(lang, "登录", "Log in"));
    return Layout(lang, Tr(lang, "登录", "Log in"), body, {}).toUtf8();
}

// Both title and text are escaped here; a positive reloadSeconds makes the page reload itself, as
// while the first list is still being read.
QByteArray ProblemPage(Lang lang, const QString& title, const QString& text, const QString& user,
                       int reloadSeconds) {
    return Layout(
               lang, title,
               QStringLiteral("<h1>%1</h1><p class=\"problem\">%2</p><p><a href=\"/\">%3</a></p>")
                   .arg(Html(title), Html(text), Tr(lang, "回到机队", "Back to the fleet")),
               user, reloadSeconds)
        .toUtf8();
}

// Filters and sorts a copy; the caller's list is left as it was.
QList<FleetDevice> OrderedFleet(QList<FleetDevice> devices, const QString& sort, bool descending,
                                const QString& filter, const QString& verdict) {
    // A device is dropped when a verdict is asked for and its verdict's name differs, or when a
    // filter is given and neither its device nor its place contains it, ignoring case.
    if (!filter.isEmpty() || !verdict.isEmpty())
        devices.erase(std::remove_if(devices.begin(), devices.end(),
                                     [&](const FleetDevice& d) {
                                         if (!verdict.isEmpty() &&
                                             VerdictName(d.verdict) != verdict)
                                             return true;
                                         return !filter.isEmpty() &&
                                                !d.device.contains(filter, Qt::CaseInsensitive) &&
                                                !d.place.contains(filter, Qt::CaseInsensitive);
                                     }),
                      devices.end());
    // Returns negative, zero or positive like a comparison; names compare by locale so Chinese
    // text orders as the user expects.
    const auto key = [&sort](const FleetDevice& a, const FleetDevice& b) -> int {
        if (sort == u"device")
            return QString::localeAwareCompare(a.device, b.device);
        if (sort == u"place")
            return QString::localeAwareCompare(a.place, b.place);
        if (sort == u"last")
            return a.last < b.last ? -1 : a.last > b.last ? 1 : 0;
        // Test and campaign counts are small, so the difference cannot overflow.
        if (sort == u"tests")
            return a.tests - b.tests;
        if (sort == u"campaigns")
            return a.campaigns - b.campaigns;
        // "verdict" and any unknown sort name compare equal here, so their order comes entirely
        // from the tie rule below, whatever the direction.
        return 0;
    };
    // Stable, so devices equal on every rule keep the list's order; `descending` reverses only the
    // chosen column, never the tie rule.
    std::stable_sort(devices.begin(), devices.end(),
                     [&](const FleetDevice& a, const FleetDevice& b) {
                         const int k = key(a, b);
                         if (k != 0)
                             return descending ? k > 0 : k < 0;
                         // Failing first, then the newest campaign.
                         if (VerdictRank(a.verdict) != VerdictRank(b.verdict))
                             return VerdictRank(a.verdict) < VerdictRank(b.verdict);
                         return a.last > b.last;
                     });
    return devices;
}

QByteArray FleetPage(Lang lang, const QList<FleetDevice>& all, const QUrlQuery& query,
                     const QString& user, int tests, const QDateTime& readAt,
                     const QString& stale) {
    // The filter is fully decoded so that a typed "%" or space matches as text; the sort and
    // verdict values are fixed names.
    const QString filter = query.queryItemValue("q", QUrl::FullyDecoded);
    const QString verdict = query.queryItemValue("verdict");
    const QList<FleetDevice> rows = OrderedFleet(
        all, query.queryItemValue("sort"), query.queryItemValue("dir") == u"desc", filter, verdict);
    // The counts are of the whole fleet and of all tests, not of the rows left after filtering.
    QString body = QStringLiteral("<h1>%1</h1><p class=\"note\">%2</p>")
                       .arg(Tr(lang, "分接开关机队", "Tap changer fleet"),
                            Tr(lang, "%1 台分接开关，%2 次试验", "%1 tap changers, %2 tests")
                                .arg(all.size())
                                .arg(tests));
    if (readAt.isValid())
        body += QStringLiteral("<p class=\"note\">%1 %2 UTC</p>")
                    .arg(Tr(lang, "读取于", "Read at"),
                         readAt.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    if (!stale.isEmpty())
        body += QStringLiteral("<p class=\"problem\">%1 %2</p>")
                    .arg(Tr(lang, "此后无法连接试验档案，以下为较早的列表：",
                            "The archive cannot be reached since; this list is older:"),
                         Html(stale));
    body += QStringLiteral("<form class=\"filter\" method=\"get\" action=\"/\">"
                           "<input name=\"q\" value=\"%1\" placeholder=\"%2\">"
                           "<select name=\"verdict\"><option value=\"\">%3</option>")
                .arg(Html(filter), Tr(lang, "设备或地点", "device or place"),
                     Tr(lang, "全部结论", "every verdict"));
    // Fail, Unknown, Pass, the same order as VerdictRank; the option matching the query's verdict
    // is marked selected.
    for (Verdict v : {Verdict::Fail, Verdict::Unknown, Verdict::Pass})
        body += QStringLiteral("<option value=\"%1\"%2>%3</option>")
                    .arg(VerdictName(v), verdict == VerdictName(v) ? " selected" : "",
                         VerdictWords(lang, v));
    body += QStringLiteral("</select><button type=\"submit\">%1</button></form>")
                .arg(Tr(lang, "筛选", "Filter"));
    body += QStringLiteral("<table class=\"fleet\"><thead><tr><th>%1</th><th>%2</th><th>%3</th>"
                           "<th>%4</th><th>%5</th><th>%6</th><th>%7</th></tr></thead><tbody>")
                .arg(SortLink("device", Tr(lang, "设备", "Device"), query),
                     SortLink("place", Tr(lang, "地点", "Place"), query),
                     SortLink("last", Tr(lang, "最近一次", "Last campaign"), query),
                     SortLink("verdict", Tr(lang, "结论", "Verdict"), query),
                     Tr(lang, "不合格档位", "Failing taps"),
                     SortLink("campaigns", Tr(lang, "次数", "Campaigns"), query),
                     SortLink("tests", Tr(lang, "试验", "Tests"), query));
    // Rows are classed r-<verdict> so failing ones are shaded; a device with no name shows a
    // placeholder and links by its key.
    for (const FleetDevice& d : rows)
        body +=
            QStringLiteral("<tr class=\"r-%1\"><td><a href=\"/devices/%2\">%3</a></td>"
                           "<td>%4</td><td>%5</td><td>%6</td><td>%7</td><td class=\"n\">%8</td>"
                           "<td class=\"n\">%9</td></tr>")
                .arg(VerdictName(d.verdict), d.key,
                     Html(d.device.isEmpty() ? Tr(lang, "（未注明）", "(not named)") : d.device),
                     Html(d.place), d.last.toString(Qt::ISODate), VerdictCell(lang, d.verdict),
                     Html(d.failingTaps.join(QStringLiteral(", "))))
                .arg(d.campaigns)
                .arg(d.tests);
    // An empty result still gets one row spanning all seven columns.
    if (rows.isEmpty())
        body += QStringLiteral("<tr><td colspan=\"7\">%1</td></tr>")
                    .arg(Tr(lang, "没有符合的分接开关", "no tap changer matches"));
    body += QStringLiteral("</tbody></table>");
    return Layout(lang, Tr(lang, "分接开关机队", "Tap changer fleet"), body, user).toUtf8();
}

// The heading uses the device's name, else its place.
QByteArray DevicePage(Lang lang, const DeviceDetail& d, const QString& user) {
    const QString name = d.summary.device.isEmpty() ? d.summary.place : d.summary.device;
    QString body =
        QStringLiteral("<h1>%1</h1><p>%2 %3 · %4 %5 · %6</p>")
            .arg(Html(name), Tr(lang, "地点", "Place"), Html(d.summary.place),
                 Tr(lang, "最近一次", "Last campaign"), d.summary.last.toString(Qt::ISODate),
                 VerdictCell(lang, d.summary.verdict));
    body += QStringLiteral("<h2>%1</h2>").arg(Tr(lang, "各档位历年趋势", "Per-tap trends"));
    for (const TapTrend& t : d.trends) {
        // A tap whose last test moved from its baseline gets the class "tap moved" and the list of
        // what moved above its plots.
        body += QStringLiteral("<section class=\"tap%1\"><h3>%2 %3</h3>")
                    .arg(t.moved.isEmpty() ? "" : " moved", Tr(lang, "档位", "Tap"), Html(t.tap));
        if (!t.moved.isEmpty()) {
            body += QStringLiteral("<ul class=\"moved\">");
            for (const Finding& f : t.moved)
                body += QStringLiteral("<li>%1</li>").arg(Html(Words(lang, f)));
            body += QStringLiteral("</ul>");
        }
        // Two plots per tap: T in ms, then R1 and R2 in Ω.
        body += TrendPlot(lang, t, false) + TrendPlot(lang, t, true) + QStringLiteral("</section>");
    }
    body += QStringLiteral("<h2>%1</h2>").arg(Tr(lang, "历次试验", "Campaigns"));
    // Only the first campaign listed, the newest, is opened.
    bool first = true;
    for (const FleetCampaign& c : d.campaigns) {
        body +=
            QStringLiteral("<details%1><summary>%2 · %3 · %4%5</summary>")
                .arg(first ? " open" : "", c.date.toString(Qt::ISODate),
                     VerdictCell(lang, c.verdict),
                     Tr(lang, "%1 个档位", "%1 taps").arg(c.tests.size()),
                     c.report.isEmpty() ? QString()
                                        : QStringLiteral(" · ") +
                                              Tr(lang, "报告 %1", "report %1").arg(Html(c.report)));
        first = false;
        for (const QString& note : c.notes)
            body += QStringLiteral("<p class=\"note\">%1</p>").arg(Html(note));
        body += TapTable(lang, c) + QStringLiteral("</details>");
    }
    return Layout(lang, name, body, user).toUtf8();
}

// The header table, the waveforms, the results boxes, the findings and the download links, in that
// order; `overlay` says the baseline was asked for.
QByteArray TestPage(Lang lang, const TestView& v, const QString& user, bool overlay) {
    // Null when the archive has no row for the test; the header then uses the record's own texts
    // and leaves device, report, remark and file out.
    const ArchivedTest* m = v.meta;
    QString body =
        QStringLiteral("<h1>%1 %2</h1>")
            .arg(Tr(lang, "试验", "Test"), Html(m ? m->time : v.record.strTestTime.Text()));
    // Only the value is escaped; the row heads are the fixed translated labels.
    const auto row = [&body](const QString& k, const QString& value) {
        body += QStringLiteral("<tr><th>%1</th><td>%2</td></tr>").arg(k, Html(value));
    };
    body += QStringLiteral("<table class=\"head\">");
    row(Tr(lang, "设备", "Device"), m ? m->device : QString());
    row(Tr(lang, "测试地点", "Place"), v.record.strTestAdd.Text());
    row(Tr(lang, "测试人员", "Tested by"), v.record.strTestUser.Text());
    row(Tr(lang, "测试时间", "Time"), v.record.strTestTime.Text());
    row(Tr(lang, "测试档位", "Tap"), ItemText(StepTexts(), v.record.params.iTestStep));
    row(Tr(lang, "开关类型", "Switch type"),
        ItemText(SwitchTypeItems(), v.record.params.iSwitchType));
    if (m) {
        row(Tr(lang, "报告编号", "Report"), m->report);
        row(Tr(lang, "备注", "Remark"), m->remark);
        row(Tr(lang, "文件", "File"), m->file);
    }
    row(Tr(lang, "编号", "Id"), v.id);
    body += QStringLiteral("</table><p>%1 %2</p>")
                .arg(Tr(lang, "结论", "Verdict"), VerdictCell(lang, v.judged.verdict));

    // The waveforms with their markers, one panel per phase drawn.
    const auto drawn = DrawnPhases(v.record.params.iSwitchType, v.record.params.iTestMode);
    // The baseline's samples move by this many indices on x, so its first t1 lines up with this
    // test's.
    const int shift = v.baselineShift;
    for (int p = 0; p < 3; ++p) {
        if (!drawn[p])
            continue;
        // Columns of 900 keep each polyline near 2688 points however large the record.
        Series wave{kPhaseColours[p], WavePoints(v.record, p, 0, 900), false};
        double y0 = 1e300, y1 = -1e300;
        for (const QPointF& pt : wave.points) {
            y0 = std::min(y0, pt.y());
            y1 = std::max(y1, pt.y());
        }
        std::optional<Series> base;
        if (v.baseline) {
            base = Series{"#888", WavePoints(*v.baseline, p, shift, 900), true};
            for (const QPointF& pt : base->points) {
                y0 = std::min(y0, pt.y());
                y1 = std::max(y1, pt.y());
            }
        }
        // y1 grows first, so y0's padding uses the widened span: 0 to 10 becomes 10.5 on top and
        // then 0 - 0.525 below; the 0.01 floor keeps a flat wave from a zero range.
        y1 += std::max(0.05 * (y1 - y0), 0.01);
        y0 -= std::max(0.05 * (y1 - y0), 0.01);
        const QRectF box(50, 8, 900, 150);
        body += QStringLiteral("<svg class=\"wave\" viewBox=\"0 0 960 186\" role=\"img\">"
                               "<rect x=\"50\" y=\"8\" width=\"900\" height=\"150\" fill=\"#fff\" "
                               "stroke=\"#999\"/>");
        if (base)
            body += Polyline(*base, 0, kSamples / 10.0, y0, y1, box);
        body += Polyline(wave, 0, kSamples / 10.0, y0, y1, box);
        for (int j = 0; j < 4; ++j) {
            // Markers are sample indices, placed on the same scale as the wave: a marker at 1344
            // sits at 50 + 0.5 × 900 = 500.
            const double x = 50 + v.markers.phase[p][j] / double(kSamples) * 900;
            body += QStringLiteral("<line x1=\"%1\" x2=\"%1\" y1=\"8\" y2=\"158\" stroke=\"#333\" "
                                   "stroke-dasharray=\"3 3\"/><text x=\"%1\" y=\"170\" "
                                   "text-anchor=\"middle\">t%2</text>")
                        .arg(Number(x, 1))
                        .arg(j + 1);
        }
        body +=
            QStringLiteral("<text x=\"46\" y=\"16\" text-anchor=\"end\">%1</text>"
                           "<text x=\"46\" y=\"158\" text-anchor=\"end\">%2</text>"
                           "<text x=\"8\" y=\"90\">%3</text>"
                           "<text x=\"950\" y=\"183\" text-anchor=\"end\">268.8 ms</text></svg>")
                .arg(Number(y1, 2), Number(y0, 2), QChar(u'A' + p));
    }
    // With a baseline, a note names and links it; asked for but missing, a note says so; otherwise
    // a link requests the overlay with baseline=1.
    if (v.baseline)
        body += QStringLiteral("<p class=\"note\">%1 <a href=\"/tests/%2\">%2</a></p>")
                    .arg(Tr(lang, "灰色虚线：基准试验，按第一个 t1 对齐",
                            "grey dashes: the baseline test, aligned on the first t1"),
                         v.baselineId);
    else if (overlay)
        body += QStringLiteral("<p class=\"note\">%1</p>")
                    .arg(Tr(lang, "本档位没有基准试验", "no baseline test of this tap"));
    else
        body += QStringLiteral("<p><a href=\"/tests/%1?baseline=1\">%2</a></p>")
                    .arg(v.id, Tr(lang, "叠加基准波形", "Overlay the baseline"));

    // The results as the main window shows them.
    static const char* const kHeads[6] = {"T1/mS", "T2/mS", "T3/mS", "T/mS", "R1/Ω", "R2/Ω"};
    body += QStringLiteral("<table class=\"results\"><thead><tr><th></th>");
    for (const char* h : kHeads)
        body += QStringLiteral("<th>%1</th>").arg(QString::fromUtf8(h));
    body += QStringLiteral("</tr></thead><tbody>");
    // `boxes` holds at least 26 texts: six per phase at 6p..6p+5, the △ row at 18 to 23, then the
    // rotation's turns at 24 and degrees at 25.
    for (int p = 0; p < 3; ++p) {
        body +=
            QStringLiteral("<tr><th>%1 %2</th>").arg(Tr(lang, "相序", "Phase"), QChar(u'A' + p));
        for (int i = 0; i < 6; ++i)
            body += QStringLiteral("<td class=\"n\">%1</td>").arg(Html(v.boxes[6 * p + i]));
        body += QStringLiteral("</tr>");
    }
    body += QStringLiteral("<tr><th>△</th>");
    for (int i : {18, 19, 20, 21, 22, 23})
        body += QStringLiteral("<td class=\"n\">%1</td>").arg(Html(v.boxes[i]));
    body += QStringLiteral("</tr></tbody></table><p>%1 %2 %3 %4 %5</p>")
                .arg(Tr(lang, "转角：", "Rotation:"), Html(v.boxes[24]), Tr(lang, "圈", "turns"),
                     Html(v.boxes[25]), Tr(lang, "度", "degrees"));

    body += QStringLiteral("<h2>%1</h2><ul class=\"findings\">").arg(Tr(lang, "发现", "Findings"));
    for (const Finding& f : v.judged.findings)
        body += QStringLiteral("<li>%1</li>").arg(Html(Words(lang, f)));
    if (v.judged.findings.isEmpty())
        body += QStringLiteral("<li>%1</li>").arg(Tr(lang, "无", "none"));
    body += QStringLiteral("</ul><h2>%1</h2><ul class=\"downloads\">")
                .arg(Tr(lang, "下载", "Downloads"));
    // Each download is a path under the test's own URL.
    const QList<std::pair<QString, QString>> files = {
        {"test.cty", Tr(lang, "试验文件 (.cty)", "test file (.cty)")},
        {"report.pdf", Tr(lang, "报告 (PDF)", "report (PDF)")},
        {"comtrade.cfg", QStringLiteral("COMTRADE .cfg")},
        {"comtrade.dat", QStringLiteral("COMTRADE .dat")},
        {"comtrade.hdr", QStringLiteral("COMTRADE .hdr")},
        {"test.json", QStringLiteral("JSON")}};
    for (const auto& [file, label] : files)
        body += QStringLiteral("<li><a href=\"/tests/%1/%2\">%3</a></li>").arg(v.id, file, label);
    body += QStringLiteral("</ul>");
    return Layout(lang, Tr(lang, "试验", "Test"), body, user).toUtf8();
}

// Rules for the classes these pages emit, such as v-pass, v-fail and v-unknown from VerdictCell,
// r-fail rows, section.tap and section.moved, and the trend and wave SVGs.
QByteArray StyleSheet() {
    return R"(body{font-family:"WenQuanYi Zen Hei","Liberation Sans",sans-serif;margin:0;color:#222;background:#f6f6f4}
header{display:flex;justify-content:space-between;align-items:center;padding:.5em 1em;background:#234;color:#fff}
header a{color:#fff;text-decoration:none;font-weight:bold}header form{margin:0}
main{padding:1em;max-width:1200px;margin:auto}
table{border-collapse:collapse;background:#fff;margin:.5em 0;width:100%}
th,td{border:1px solid #ccc;padding:.25em .5em;text-align:left}td.n{text-align:right;font-variant-numeric:tabular-nums}
th a{color:#123}.v-fail{color:#b00;font-weight:bold}.v-unknown{color:#a60}.v-pass{color:#070}
tr.r-fail{background:#fde8e8}.note{color:#666}.error,.problem{color:#b00;font-weight:bold}
form.login{max-width:20em;margin:3em auto;display:flex;flex-direction:column;gap:.7em}
form.login label{display:flex;flex-direction:column}
form.filter{display:flex;gap:.5em;flex-wrap:wrap}
svg{width:100%;height:auto;background:#fafafa;font-size:11px}svg.trend{max-width:620px}
section.tap{display:inline-block;vertical-align:top;width:100%;max-width:640px;margin-right:1em}
section.moved h3{color:#b00}ul.moved{color:#b00}
.taps{font-size:90%;overflow-x:auto;display:block}
@media (max-width:800px){main{padding:.5em}th,td{padding:.2em}}
)";
}
