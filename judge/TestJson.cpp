/*
 * Writes a test, and optionally its judgement, as JSON built from ordered member lists, each
 * nested object or array given a depth one deeper. ShowJson lays out params, texts, markers,
 * computed results and result boxes. With finder data it inserts found, quality and declined, and
 * it appends the caller's extra members last. JudgedMembers supplies such extra members for a
 * verdict and findings.
 */
#include "TestJson.h"

#include "FileNames.h"
#include "ResultBoxes.h"

namespace {

// Phase letters by index; only 0 to 2 are read.
constexpr char kPhaseLetters[] = "ABC";

} // namespace

JsonMembers JudgedMembers(const JudgedTest& judged, int depth) {
    std::vector<QByteArray> findings;
    // Each finding object sits inside the findings array, two levels below the members' own depth.
    // A negative phase is null and phase 1 gives B. Numbers are fixed at two decimals, so 3 is
    // written 3.00.
    for (const Finding& f : judged.findings)
        findings.push_back(
            JsonObject({{"rule", JsonString(f.rule)},
                        {"phase", f.phase < 0 ? QByteArray("null")
                                              : JsonString(QString(QChar(u'A' + f.phase)))},
                        {"quantity", f.value.isEmpty() ? QByteArray("null") : JsonString(f.value)},
                        {"value", QByteArray::number(f.measured, 'f', 2)},
                        {"reference", QByteArray::number(f.reference, 'f', 2)},
                        {"limit", QByteArray::number(f.limit, 'f', 2)},
                        {"text", JsonString(f.text)}},
                       depth + 2));
    return {{"verdict", JsonString(VerdictName(judged.verdict))},
            {"findings", JsonArray(findings, depth + 1)}};
}

QByteArray ShowJson(const QString& path, const TestRecord& record, const TransitionMarkers& markers,
                    int depth, const std::array<bool, 3>* found,
                    const std::array<double, 3>* quality,
                    const std::array<MarkerDecline, 3>* declined, const JsonMembers& extra) {
    const TestParams& tp = record.params;
    const TransitionResults results = ComputeResults(markers, record);
    const auto number = [](qint64 v) { return QByteArray::number(v); };

    const JsonMembers params = {
        {"iSwitchType", number(tp.iSwitchType)},   {"iTestMode", number(tp.iTestMode)},
        {"iTestStep", number(tp.iTestStep)},       {"iSampleLength", number(tp.iSampleLength)},
        {"iChargeTime", number(tp.iChargeTime)},   {"iSeriesType", number(tp.iSeriesType)},
        {"iSampleBurst", number(tp.iSampleBurst)}, {"iSamplePoint", number(tp.iSamplePoint)},
    };
    JsonMembers markerMembers;
    for (int p = 0; p < 3; ++p)
        markerMembers.push_back({QByteArray(1, kPhaseLetters[p]), JsonIntArray(markers.phase[p])});

    // The 26 keys pair with results.Values() by position, so Values() must keep this order and
    // give no more than 26 values.
    static const char* const kResultKeys[26] = {"AT1", "AT2", "AT3", "AT",    "AR1",  "AR2", "BT1",
                                                "BT2", "BT3", "BT",  "BR1",   "BR2",  "CT1", "CT2",
                                                "CT3", "CT",  "CR1", "CR2",   "dT1",  "dT2", "dT3",
                                                "dT0", "dR1", "dR2", "Loops", "Angle"};
    JsonMembers resultMembers;
    const auto values = results.Values();
    for (size_t i = 0; i < values.size(); ++i)
        resultMembers.push_back({kResultKeys[i], number(values[i])});
    JsonMembers boxMembers;
    for (const ResultBox& box : ResultBoxTexts(results))
        boxMembers.push_back({box.name, JsonString(box.text)});

    // The inserts below count on this fixed order, with markers at index 7 and results at 8.
    JsonMembers file = {
        {"file", JsonString(VisibleText(path))}, // JSON is UTF-8: kept bytes as \xNN
        {"params", JsonObject(params, depth + 1)},
        {"strTestTime", JsonString(record.strTestTime.Text())},
        {"strTestUser", JsonString(record.strTestUser.Text())},
        {"strTestAdd", JsonString(record.strTestAdd.Text())},
        {"iLoops", number(record.iLoops)},
        {"iAngle", number(record.iAngle)},
        {"markers", JsonObject(markerMembers, depth + 1)},
        {"results", JsonObject(resultMembers, depth + 1)},
        {"boxes", JsonObject(boxMembers, depth + 1)},
    };
    if (found) {
        JsonMembers foundMembers;
        for (int p = 0; p < 3; ++p)
            foundMembers.push_back(
                {QByteArray(1, kPhaseLetters[p]), (*found)[p] ? "true" : "false"});
        // Inserted at 8, found lands after markers. Quality at 9 and declined at 10 follow it,
        // giving markers, found, quality, declined, results, boxes.
        file.insert(file.begin() + 8, {"found", JsonObject(foundMembers, depth + 1)});
        JsonMembers qualityMembers;
        for (int p = 0; p < 3; ++p)
            qualityMembers.push_back(
                {QByteArray(1, kPhaseLetters[p]), (*found)[p] && quality
                                                      ? QByteArray::number((*quality)[p], 'f', 2)
                                                      : QByteArray("null")});
        file.insert(file.begin() + 9, {"quality", JsonObject(qualityMembers, depth + 1)});
        if (declined) {
            JsonMembers declinedMembers;
            for (int p = 0; p < 3; ++p) {
                const MarkerDecline why = (*declined)[p];
                // A reason is written only for a phase that is not found and whose reason is not
                // None; every other phase gives null.
                const bool says = !(*found)[p] && why != MarkerDecline::None;
                declinedMembers.push_back(
                    {QByteArray(1, kPhaseLetters[p]),
                     says ? JsonObject(
                                {{"rule", JsonString(QString::fromLatin1(MarkerDeclineKey(why)))},
                                 {"text", JsonString(MarkerDeclineText(why))}},
                                depth + 2)
                          : QByteArray("null")});
            }
            file.insert(file.begin() + 10, {"declined", JsonObject(declinedMembers, depth + 1)});
        }
    }
    // Extra members, such as JudgedMembers' verdict and findings, come after all the rest.
    file.insert(file.end(), extra.begin(), extra.end());
    return JsonObject(file, depth);
}
