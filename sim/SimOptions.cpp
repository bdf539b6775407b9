/*
 * Turns the simulator's arguments into SimOptions and the SimConfig inside it. Flags without a
 * value are handled directly; options with a value are looked up in a map from name to setter,
 * with the value either after "=" or in the next argument. Numeric setters take decimal or
 * 0x-prefixed hex within a range. A failing setter either leaves its own message (--fault) or gets
 * a generic "bad value" one. SplitOptionText breaks one line of text into words with quoting, so
 * ParseSimOptionText runs the same parser on text.
 */
#include "SimOptions.h"

#include <functional>
#include <map>

namespace {
// "0x" or "0X" selects hex, so "0x1F" gives 31 and " 12 " gives 12. An out-of-range number is
// still written to `value` but returns false, and text that is not a number makes ok false.
bool ToNumber(const QString& text, qlonglong min, qlonglong max, qlonglong& value) {
    bool ok = false;
    const QString t = text.trimmed();
    value = t.startsWith(u"0x", Qt::CaseInsensitive) ? t.mid(2).toLongLong(&ok, 16)
                                                     : t.toLongLong(&ok, 10);
    return ok && value >= min && value <= max;
}
} // namespace

bool ParseSimOptions(const QStringList& args, SimOptions& options, QString* error) {
    // Writes the message only when the caller asked for one, and returns false so a caller can
    // `return fail(...)`.
    auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    using Setter = std::function<bool(const QString&)>;
    // The range is checked before `assign` runs, so a bad value leaves the config's earlier
    // setting untouched.
    auto number = [&](qlonglong min, qlonglong max, auto assign) -> Setter {
        return [=](const QString& value) {
            qlonglong n = 0;
            if (!ToNumber(value, min, max, n))
                return false;
            assign(n);
            return true;
        };
    };
    SimConfig& config = options.config;
    // The setters capture `options` and `config` by reference and only live for this call; later
    // options overwrite earlier ones, and repeatable ones append.
    const std::map<QString, Setter> valued = {
        {"--port", number(1, 255, [&](qlonglong n) { options.port = int(n); })},
        {"--baud-index", number(0, 255, [&](qlonglong n) { config.baudIndex = int(n); })},
        {"--brand", number(0, 255, [&](qlonglong n) { config.brand = quint8(n); })},
        {"--stored", number(0, 255, [&](qlonglong n) { config.storedTests = int(n); })},
        {"--seed", number(0, 0xFFFFFFFFLL, [&](qlonglong n) { config.seed = quint32(n); })},
        {"--polls", number(0, 100000, [&](qlonglong n) { config.pollsBeforeReady = int(n); })},
        {"--rotation", number(0, 65535, [&](qlonglong n) { config.rotation = quint16(n); })},
        {"--devices", number(0, 16, [&](qlonglong n) { config.usbDevices = int(n); })},
        {"--folder",
         [&](const QString& v) {
             // The value is stored even when it is empty, but an empty folder is refused.
             options.folder = v;
             return !v.isEmpty();
         }},
        {"--product",
         [&](const QString& v) {
             // The device string is capped at 256 bytes of UTF-8.
             config.productString = v.toUtf8().left(256);
             return !v.isEmpty();
         }},
        {"--campaign-fault",
         [&](const QString& v) {
             // Like --campaign, this also switches campaign mode on and sets storedTests, so a
             // --stored before it is overwritten while one after it wins.
             const auto fault = ParseCampaignFault(v);
             if (!fault)
                 return false;
             config.campaign = true;
             config.storedTests = kSimCampaignTests;
             config.campaignFaults.append(*fault);
             return true;
         }},
        {"--fault",
         [&](const QString& v) {
             // ParseFault's own reason is passed through `error`, and the loop keeps it instead of
             // the generic message.
             QString why;
             const auto fault = ParseFault(v, &why);
             if (!fault) {
                 if (error)
                     *error = why;
                 return false;
             }
             config.faults.append(*fault);
             return true;
         }},
    };
    for (qsizetype i = 0; i < args.size(); ++i) {
        QString name = args[i];
        QString value;
        bool inlineValue = false;
        // Only names starting with "--" are split, at the first "=": "--seed=0x10" gives name
        // "--seed" and value "0x10", and a value may hold more "=". For "-v=1" the whole word
        // stays the name.
        if (const qsizetype eq = name.indexOf(u'='); name.startsWith(u"--") && eq > 0) {
            value = name.mid(eq + 1);
            name = name.left(eq);
            inlineValue = true;
        }
        // Checked after the split, so "--verbose=yes" is taken as --verbose and its value ignored.
        if (name == u"--verbose" || name == u"-v") {
            options.verbose = true;
            continue;
        }
        if (name == u"--rough") {
            config.rough = true;
            continue;
        }
        if (name == u"--campaign") {
            config.campaign = true;
            config.storedTests = kSimCampaignTests;
            continue;
        }
        if (name == u"--help" || name == u"-h") {
            options.help = true;
            continue;
        }
        const auto found = valued.find(name);
        if (found == valued.end())
            return fail(QStringLiteral("unknown option '%1'").arg(args[i]));
        if (!inlineValue) {
            // The next argument is taken whatever it looks like: "--seed --rough" gives --seed the
            // value "--rough", which is refused as a bad value.
            if (i + 1 >= args.size())
                return fail(QStringLiteral("option %1 needs a value").arg(name));
            value = args[++i];
        }
        // Cleared so that a message left by the setter can be told apart from none at all.
        if (error)
            error->clear();
        if (!found->second(value)) {
            if (error && !error->isEmpty())
                return false;
            // This message is used when the setter left `error` empty or no `error` was given.
            return fail(QStringLiteral("bad value '%1' for %2").arg(value, name));
        }
    }
    // No arguments at all is a success, and the options keep their defaults.
    return true;
}

// Whitespace outside quotes ends a word; a ' or " opens a quote that only the same character
// closes, and the quotes themselves are dropped. So `--folder "C:/a b" --rough` gives three words,
// a"b c"d gives "ab cd", and "" gives one empty word. There are no escapes, and an unclosed quote
// runs to the end of the text.
QStringList SplitOptionText(const QString& text) {
    QStringList words;
    QString word;
    bool inWord = false;
    QChar quote;
    for (const QChar c : text) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                word += c;
        } else if (c == u'"' || c == u'\'') {
            quote = c;
            inWord = true;
        } else if (c.isSpace()) {
            if (inWord)
                words.append(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words.append(word);
    return words;
}

bool ParseSimOptionText(const QString& text, SimOptions& options, QString* error) {
    return ParseSimOptions(SplitOptionText(text), options, error);
}

// The text is fixed: the defaults it names are not read from SimConfig.
QString SimUsage() {
    return QStringLiteral(
        "usage: oltc-sim --port N --folder DIR [options]\n"
        "  --port N           serve COM<N> as DIR/ports/COM<N> (1..255, default 1)\n"
        "  --folder DIR       the program folder that gets the ports/ link\n"
        "  --baud-index I     line speed by the program's speed table (default 7: 19200)\n"
        "  --brand B          brand byte of the identification (default 1)\n"
        "  --stored K         tests kept in the tester (0..255, default 3)\n"
        "  --seed S           seed of every generated value (default 1)\n"
        "  --polls N          the capture is ready on trigger poll N (default 3)\n"
        "  --rotation DEG     rotation the live capture reports (default from the seed)\n"
        "  --rough            captures as real ones come: noise, 1 ms ramps, contact\n"
        "                     bounce, ripple, drift\n"
        "  --campaign         the stored tests are 20 taps of one tap changer: tests\n"
        "                     1..10 up (0 -> 1 .. 9 -> 10), 11..20 down; a live\n"
        "                     capture is the tap of the step last sent\n"
        "  --campaign-fault KIND:K[:P]  a fault in stored test K (and its step live),\n"
        "                     phase P (A, B, C);\n"
        "                     KIND: interruption slow worn; repeatable\n"
        "  --product TEXT     USB device string (USB double only)\n"
        "  --devices N        USB devices reported (USB double only, default 1)\n"
        "  --fault CMD:KIND[:ARG[:TIMES]]  misbehave for one command; repeatable.\n"
        "                     KIND: noanswer nak wrongecho short garbage delay cut\n"
        "  --verbose          log every request to stderr\n");
}
