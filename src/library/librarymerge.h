#pragma once

#include "library/bendtypelibrary.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

// A three-way merge of bend type libraries by code. Codes are compared as the editor compares them (NULs
// and blanks stripped at both ends, case ignored); all records of one code form one unit, compared as
// their bytes in order. Records whose code is blank are empty slots, not bend types.

// One record of the library as this editor last read or wrote it: a fingerprint of its bytes and of its
// code. The merge needs no more than that of the base.
struct RecordPrint {
    quint64 bytes = 0;
    quint64 code = 0; // 0 for an empty slot
    friend bool operator==(const RecordPrint&, const RecordPrint&) = default;
};

using LibraryPrints = std::vector<RecordPrint>;

// 64-bit fingerprint of a record's 831 bytes.
quint64 RecordFingerprint(const BendTypeRecord& record);
// The code as a key: equal keys for codes that are the same text; 0 for a blank code.
quint64 CodeKey(const BendTypeRecord& record);
RecordPrint PrintOf(const BendTypeRecord& record);
LibraryPrints PrintsOf(const BendTypeLibrary& library);
// The same, taking the print of every record that is byte for byte the one at the same place in `like`
// (whose prints are `likePrints`) instead of computing it.
LibraryPrints PrintsOf(const BendTypeLibrary& library, const BendTypeLibrary& like, const LibraryPrints& likePrints);
// A digest of the whole library from its prints: equal for libraries whose records are equal in order.
quint64 DigestOf(const LibraryPrints& prints);
// The same digest, taken from the records (without their code keys).
quint64 DigestOf(const BendTypeLibrary& library);
// True when the library's records are exactly those the prints were taken of.
bool MatchesPrints(const BendTypeLibrary& library, const LibraryPrints& prints);

enum class MergeChoice { Mine, Theirs };

struct MergeConflict {
    QString code; // as stored in the first record that carries it, NULs and blanks stripped
    quint64 key = 0;
    bool deletion = false; // deleted on one side and changed on the other
    quint64 theirsPrint = 0; // the file's unit as it was when the conflict was found (0: not in the file)
};

// An answer holds for the file's unit it was given for; once the file's unit changes it is asked again.
struct MergeAnswer {
    MergeChoice choice = MergeChoice::Theirs;
    quint64 theirsPrint = 0;
};
using MergeAnswers = QHash<quint64, MergeAnswer>;

struct MergeResult {
    // Bend types changed on both sides without an answer that still holds; `merged` is then not set.
    std::vector<MergeConflict> conflicts;
    BendTypeLibrary merged;
    // The merged library differs from mine: something came from the file.
    bool tookTheirs = false;
    // Keys of bend types that mine held and the merged library does not.
    std::vector<quint64> removed;
    // Prints of the result: of `merged` when `tookTheirs`, else of mine. Empty while conflicts are open.
    LibraryPrints prints;
    // From MergeInPlace: the file's records to put over mine, by index; `merged` is then not set.
    std::vector<std::pair<int, BendTypeRecord>> patch;
};

// base: the library as this editor last read or wrote it; mine: in memory; theirs: the file now, or
// nothing when there is no file (or an empty one). When the file is still the base, the result is mine
// as it stands. Otherwise the merged order is the file's, with the file's empty slots where they stand,
// then the bend types new here in their order; `merged` then holds at least one record. `merged` is set
// only when `tookTheirs` is.
MergeResult MergeLibraries(
    const LibraryPrints& base, const BendTypeLibrary& mine, const BendTypeLibrary* theirs, const MergeAnswers& answers);
// The same with the file's prints already taken (as they are while the file is read), and mine's when given.
MergeResult MergeLibraries(const LibraryPrints& base, const BendTypeLibrary& mine, const BendTypeLibrary* theirs,
    const LibraryPrints& theirsPrints, const MergeAnswers& answers, const LibraryPrints* minePrints = nullptr);

// The records of the file that differ from the base at the same place, with their index.
using ChangedRecords = std::vector<std::pair<int, BendTypeRecord>>;

// The common case without the whole file in memory: base, mine and the file hold the same codes at the
// same places, and every code changed on either side is held once. Then the merge by bend type is a merge
// record by record, and its result is mine with the file's changed records put over it (`patch`). False
// when the case does not hold; the whole merge must then be made.
bool MergeInPlace(const LibraryPrints& base, const BendTypeLibrary& mine, const LibraryPrints& minePrints,
    const LibraryPrints& theirsPrints, const ChangedRecords& changedThere, const MergeAnswers& answers,
    MergeResult& result);
