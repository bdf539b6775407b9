#pragma once

// Which revisions of a test hold: in each field, those nothing was made on
// top of (the heads). Heads with different values are a conflict.
#include "Archive.h"

#include <map>

struct FieldState {
    QList<Revision> heads; // the one shown first: the newest by its clock, then by id
    bool conflict = false;
    const Revision& Shown() const { return heads.front(); }
};

std::map<QString, FieldState> FieldStates(const QList<Revision>& revisions);

// What a list shows of a test: the markers as stored ("t1 t2 t3 t4" per phase,
// "- - - -" where none is kept, empty when none is), the annotation, the
// baseline choice and how many fields are in conflict.
struct ShownFields {
    QString marks, device, report, remark;
    bool baseline = false;
    int conflicts = 0;
};
ShownFields Shown(const QList<Revision>& revisions);

// The stored markers back: the kept phases, zeros elsewhere.
std::optional<TransitionMarkers> KeptFromText(const QString& text, std::array<bool, 3>* kept);
