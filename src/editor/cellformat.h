#pragma once

#include <QList>
#include <QString>

// The tidy-up of an entry on a line of the editing sheet: upper case, trimmed, on the bend deduct lines
// an angle rewritten into radian form, then cut to what the line stores. Applied to its own result it
// changes nothing, so that entering a value the editor stored stores it unchanged.
struct TidiedEntry {
    // What the cell, the sheet and the record hold; 40 blanks for a blank entry.
    QString text;
    // What did not fit the line; empty or blanks when nothing was lost.
    QString dropped;
};
TidiedEntry TidyEntry(int line, const QString& entry);
// The text of TidyEntry alone.
QString FormatCellText(int line, const QString& entry);

// How many characters of a value a line keeps: its record field's width, the tag length formula's 40
// over lines 3 and 4, and the value part's 40 on the other lines.
int StoredValueWidth(int line);

// A box that an entry makes the editor show, OK only, after the beep or the alert cue.
struct EntryNotice {
    enum class Cue { Beep, Alert };
    Cue cue;
    QString text;
    QString title;
};

// An entry as its line takes it: the tidy-up, then the line's own rule (the tag length formula's split
// notice, the bend direction's range, no "=" in the bend deduct that is not angle based). `cell` is what
// the cell then shows; the notices are told in order.
struct LineEntry {
    QString cell;
    QList<EntryNotice> notices;
};
LineEntry EnterOnLine(int line, const QString& entry);
