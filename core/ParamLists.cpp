/*
 * Builds the parameter panel's pick lists. Each fixed list is one array of source texts marked
 * with QT_TRANSLATE_NOOP. From that array come both the translated items shown and the
 * untranslated Sources, so an item index means the same entry in both.
 */
#include "ParamLists.h"

#include "Helpers.h"

#include <QCoreApplication>

namespace {

constexpr const char* kSwitchTypes[] = {QT_TRANSLATE_NOOP("ParamLists", "中性点引出"),
                                        QT_TRANSLATE_NOOP("ParamLists", "中性点不引出")};
constexpr const char* kSampleLengths[] = {
    QT_TRANSLATE_NOOP("ParamLists", "无"), QT_TRANSLATE_NOOP("ParamLists", "低"),
    QT_TRANSLATE_NOOP("ParamLists", "中"), QT_TRANSLATE_NOOP("ParamLists", "高")};
constexpr const char* kSeriesTypes[] = {QT_TRANSLATE_NOOP("ParamLists", "电压"),
                                        QT_TRANSLATE_NOOP("ParamLists", "电阻")};

// Looked up under the "ParamLists" context, the same one the texts were marked with, or no
// translation would be found.
template <size_t N> QStringList Translated(const char* const (&texts)[N]) {
    QStringList items;
    for (const char* text : texts)
        items << QCoreApplication::translate("ParamLists", text);
    return items;
}

// Each literal is decoded as UTF-8, untranslated.
template <size_t N> QStringList Sources(const char* const (&texts)[N]) {
    QStringList items;
    for (const char* text : texts)
        items << QString::fromUtf8(text);
    return items;
}

} // namespace

QStringList SwitchTypeItems() {
    return Translated(kSwitchTypes);
}

QStringList SwitchTypeSources() {
    return Sources(kSwitchTypes);
}

QStringList SampleLengthSources() {
    return Sources(kSampleLengths);
}

QStringList SeriesTypeSources() {
    return Sources(kSeriesTypes);
}

// Type 0 offers one mode and every other index two, so an iTestMode of 1 fits only the second
// list.
QStringList TestModeItems(int switchTypeIndex) {
    if (switchTypeIndex == 0)
        return {QStringLiteral("(A.B.C)->O")};
    return {QStringLiteral("(A.C)->B"), QStringLiteral("(A.B)->C")};
}

QStringList TestStepItems() {
    QStringList items;
    // Entry k is StepText(k), so the index stored is the step number passed to it.
    for (int k = 0; k < 198; ++k)
        items << StepText(k);
    return items;
}

QStringList SampleLengthItems() {
    return Translated(kSampleLengths);
}

// Index 0 is the manual choice, and index k is 5 * k: index 3 shows "15" and the last, index 19,
// shows "95".
QStringList ChargeTimeItems() {
    QStringList items{QCoreApplication::translate("ParamLists", "手动")};
    for (int k = 1; k <= 19; ++k)
        items << QString::number(5 * k);
    return items;
}

QStringList SeriesTypeItems() {
    return Translated(kSeriesTypes);
}

// Type 0's list has a single item, so a stored iTestMode of 1 would point past it; 0 is shown
// instead.
int ShownTestMode(const TestParams& params) {
    return params.iSwitchType == 0 ? 0 : params.iTestMode;
}

QString ItemText(const QStringList& items, int index) {
    return index >= 0 && index < items.size() ? items[index] : QString();
}
