/*
 * Resolves a test's revision history field by field. A field's heads are the revisions that no
 * other revision of that field names as a parent, sorted newest first, and heads with differing
 * values mark a conflict. Shown turns those heads into the texts a list displays, and KeptFromText
 * parses the stored marker text back into per-phase markers.
 */
#include "RevisionGraph.h"

#include <QSet>
#include <algorithm>
#include <tuple>

std::map<QString, FieldState> FieldStates(const QList<Revision>& revisions) {
    // Holds pointers into revisions that are valid for this call only; heads are copied out.
    std::map<QString, QList<const Revision*>> byField;
    for (const Revision& r : revisions)
        byField[r.field].append(&r);
    std::map<QString, FieldState> states;
    for (const auto& [field, all] : byField) {
        // If r2 and r3 both name r1 as parent, r1 is replaced and r2 and r3 are heads.
        QSet<QString> replaced;
        for (const Revision* r : all)
            for (const QString& parent : r->parents)
                replaced.insert(parent);
        FieldState state;
        QSet<QString> values;
        for (const Revision* r : all)
            if (!replaced.contains(r->id)) {
                state.heads.append(*r);
                values.insert(r->value);
            }
        if (state.heads.isEmpty())
            continue; // a cycle cannot be made through ids that hash their parents
        std::sort(state.heads.begin(), state.heads.end(), [](const Revision& a, const Revision& b) {
            return std::tie(a.setAt, a.id) > std::tie(b.setAt, b.id);
        });
        // Counted by distinct values, so two heads that agree are no conflict.
        state.conflict = values.size() > 1;
        states.emplace(field, std::move(state));
    }
    return states;
}

ShownFields Shown(const QList<Revision>& revisions) {
    ShownFields shown;
    const auto states = FieldStates(revisions);
    QStringList phases;
    bool anyPhase = false;
    for (const char* field : kMarkerFields) {
        const auto it = states.find(QLatin1String(field));
        const bool kept = it != states.end() && PhaseFromText(it->second.Shown().value);
        // A field that is missing or not parseable as a phase keeps its place as dashes; marks
        // stays empty only when no phase is kept.
        phases << (kept ? it->second.Shown().value : QStringLiteral("- - - -"));
        anyPhase = anyPhase || kept;
    }
    if (anyPhase)
        shown.marks = phases.join(u' ');
    for (const auto& [field, text] : {std::pair{kDeviceField, &shown.device},
                                      {kReportField, &shown.report},
                                      {kRemarkField, &shown.remark}})
        if (const auto it = states.find(QLatin1String(field)); it != states.end())
            *text = it->second.Shown().value;
    // Only the exact text 1 counts as chosen.
    if (const auto it = states.find(QLatin1String(kBaselineField)); it != states.end())
        shown.baseline = it->second.Shown().value == u"1";
    // Each conflicting field adds one.
    for (const auto& [field, state] : states)
        shown.conflicts += state.conflict;
    return shown;
}

std::optional<TransitionMarkers> KeptFromText(const QString& text, std::array<bool, 3>* kept) {
    // Needs twelve tokens, four per phase. An all-dash group is skipped and keeps its default, any
    // other unparseable group rejects the whole text, and kept is written only on success.
    const QStringList values = text.split(u' ', Qt::SkipEmptyParts);
    if (values.size() != 12)
        return std::nullopt;
    TransitionMarkers markers;
    std::array<bool, 3> which{};
    for (int p = 0; p < 3; ++p) {
        const QStringList four = values.mid(p * 4, 4);
        if (four == QStringList(4, QStringLiteral("-")))
            continue;
        const auto t = PhaseFromText(four.join(u' '));
        if (!t)
            return std::nullopt;
        markers.phase[p] = *t;
        which[p] = true;
    }
    if (kept)
        *kept = which;
    return markers;
}
