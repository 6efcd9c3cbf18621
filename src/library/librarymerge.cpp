/*
 * Merges two edited copies of a bend type library against the state they started from, of which
 * just fingerprints are needed. Each record is reduced to a print, a hash of its bytes plus a key
 * of its code; records sharing a key are linked into a unit, and a unit is settled as a whole.
 * MergeLibraries does this for libraries of differing layout, while MergeInPlace handles equal
 * layouts from the changed records alone and returns false when it cannot. Both build unit prints
 * with chain, so an answer given in one holds in the other. The base and the answers come in with
 * each call.
 */
#include "library/librarymerge.h"

#include "util/inparts.h"
#include "util/text.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace {

// Odd, so multiplying by it modulo 2^64 loses nothing: different inputs keep different products.
constexpr quint64 kMul = 0x9E3779B97F4A7C15ull;

// Spreads high bits into low ones and back. Each step can be undone, so different inputs give
// different outputs; 0 stays 0.
quint64 mix(quint64 h)
{
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 29;
    return h;
}

// Never 0, so that 0 can stand for "not there".
quint64 nonZero(quint64 h)
{
    return h == 0 ? 1 : h;
}

// All records of one code in one library, in order. The print starts at 0 and is never 0 once a
// record has been added.
struct Unit {
    int first = 0; // 1-based index of its first record
    int last = 0;
    int count = 0;
    quint64 print = 0;
};

using Units = std::unordered_map<quint64, Unit>;

// A library's records grouped by code: each record's key, print and the next record of its code.
struct Grouped {
    Units units;
    std::vector<quint64> keys; // by index - 1
    std::vector<int> next; // by index - 1; 0 after the last record of a code
};

// Adds one record to a unit's print. The print so far is mixed before the next record enters, so
// the same records in another order give another print. Never 0, which theirsPrint keeps for a
// unit absent from the file.
quint64 chain(quint64 unitPrint, quint64 recordPrint)
{
    return nonZero(mix((unitPrint ^ recordPrint) * kMul + 0x632BE59BD9B4E019ull));
}

// Links the records of each code in one pass, in library order. Codes A, B, A give A the first 1,
// last 3 and count 2, with next holding 3, 0, 0. Records with key 0 keep their place in keys but
// join no unit, so blank slots are never matched with each other.
Grouped group(const LibraryPrints& prints)
{
    Grouped g;
    const std::size_t n = prints.size();
    g.units.reserve(n * 2);
    g.keys.resize(n);
    g.next.assign(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const quint64 key = prints[i].code;
        g.keys[i] = key;
        if (key == 0)
            continue;
        const int index = static_cast<int>(i) + 1;
        Unit& u = g.units[key];
        if (u.count == 0)
            u.first = index;
        else
            g.next[static_cast<std::size_t>(u.last - 1)] = index;
        u.last = index;
        ++u.count;
        u.print = chain(u.print, prints[i].bytes);
    }
    return g;
}

// The records of one code in both libraries, byte for byte and in order.
bool sameUnit(const BendTypeLibrary& a, const Grouped& ga, const Unit& ua, const BendTypeLibrary& b, const Grouped& gb,
    const Unit& ub)
{
    // The cheap test comes first. Equal prints do not prove equal records, so the bytes are still
    // compared below.
    if (ua.count != ub.count || ua.print != ub.print)
        return false;
    // The counts are equal here, so both walks reach their 0 together.
    for (int i = ua.first, j = ub.first; i != 0 && j != 0;
         i = ga.next[static_cast<std::size_t>(i - 1)], j = gb.next[static_cast<std::size_t>(j - 1)]) {
        if (a[i].bytes() != b[j].bytes())
            return false;
    }
    return true;
}

QString shownCode(const BendTypeRecord& record)
{
    return TrimAll(record.typeName());
}

} // namespace

// Hashes the bytes in 32-byte blocks, one 8-byte word to each lane, then folds the lanes and the
// tail into one value. Words are read in the machine's byte order, so fingerprints compare only
// between machines that share it.
quint64 RecordFingerprint(const BendTypeRecord& record)
{
    // Four independent lanes, so that the multiplications overlap: the merge prints every record of
    // two libraries at each save.
    const char* p = record.bytes().data();
    constexpr int kBlocks = BendTypeRecord::kSize / 32;
    quint64 h[4] = {0x243F6A8885A308D3ull, 0x13198A2E03707344ull, 0xA4093822299F31D0ull, 0x082EFA98EC4E6C89ull};
    for (int b = 0; b < kBlocks; ++b) {
        for (int l = 0; l < 4; ++l) {
            quint64 v;
            std::memcpy(&v, p + b * 32 + l * 8, 8);
            h[l] = (h[l] ^ v) * kMul;
            h[l] ^= h[l] >> 29;
        }
    }
    // For 831 bytes, 25 blocks cover 800 and 31 are left; the zeroed buffer pads them to four
    // whole words, so nothing is read past the record.
    char tail[32] = {};
    std::memcpy(tail, p + kBlocks * 32, BendTypeRecord::kSize - kBlocks * 32);
    quint64 t = 0x452821E638D01377ull;
    for (int l = 0; l < 4; ++l) {
        quint64 v;
        std::memcpy(&v, tail + l * 8, 8);
        t = mix((t ^ v ^ h[l]) * kMul);
    }
    return nonZero(t);
}

// The 0 for a blank code is what group and both merges test to treat a record as an empty slot.
quint64 CodeKey(const BendTypeRecord& record)
{
    // The library's own key of the code, so that the merge groups records as every other command does.
    const TypeNameKey key = record.typeNameKey();
    return IsBlankTypeNameKey(key) ? 0 : key;
}

RecordPrint PrintOf(const BendTypeRecord& record)
{
    return {RecordFingerprint(record), CodeKey(record)};
}

LibraryPrints PrintsOf(const BendTypeLibrary& library)
{
    // Sized before the parts run: each index writes its own element alone, so the order in which
    // parts run does not matter.
    LibraryPrints prints(static_cast<std::size_t>(library.count()));
    RunInParts(1, library.count(), 16'384, [&](int from, int to) {
        for (int i = from; i <= to; ++i)
            prints[static_cast<std::size_t>(i - 1)] = PrintOf(library[i]);
    });
    return prints;
}

// Saves hashing where a byte comparison is enough. likePrints must be the prints of `like` in the
// same order; this is not checked, and wrong prints would be passed on as the library's. A record
// inserted at the front shifts the rest, which are then mostly hashed anew.
LibraryPrints PrintsOf(const BendTypeLibrary& library, const BendTypeLibrary& like, const LibraryPrints& likePrints)
{
    LibraryPrints prints(static_cast<std::size_t>(library.count()));
    const int same = std::min(library.count(), static_cast<int>(likePrints.size()));
    for (int i = 1; i <= library.count(); ++i) {
        const std::size_t k = static_cast<std::size_t>(i - 1);
        if (i <= same && i <= like.count() && library[i].bytes() == like[i].bytes())
            prints[k] = likePrints[k];
        else
            prints[k] = PrintOf(library[i]);
    }
    return prints;
}

namespace {

quint64 digestStep(quint64 digest, quint64 recordPrint)
{
    return mix((digest ^ recordPrint) * kMul);
}

} // namespace

quint64 DigestOf(const LibraryPrints& prints)
{
    // Starting from the count ties the digest to the length. The overload below must keep the same
    // start and step, or the two digests of one library would differ.
    quint64 digest = prints.size();
    for (const RecordPrint& print : prints)
        digest = digestStep(digest, print.bytes);
    return digest;
}

quint64 DigestOf(const BendTypeLibrary& library)
{
    std::vector<quint64> prints(static_cast<std::size_t>(library.count()));
    RunInParts(1, library.count(), 16'384, [&](int from, int to) {
        for (int i = from; i <= to; ++i)
            prints[static_cast<std::size_t>(i - 1)] = RecordFingerprint(library[i]);
    });
    quint64 digest = prints.size();
    for (const quint64 print : prints)
        digest = digestStep(digest, print);
    return digest;
}

// Hashes one record at a time and stops at the first difference. Code keys are not compared, since
// the code is part of the hashed bytes.
bool MatchesPrints(const BendTypeLibrary& library, const LibraryPrints& prints)
{
    if (static_cast<std::size_t>(library.count()) != prints.size())
        return false;
    for (int i = 1; i <= library.count(); ++i) {
        if (RecordFingerprint(library[i]) != prints[static_cast<std::size_t>(i - 1)].bytes)
            return false;
    }
    return true;
}

MergeResult MergeLibraries(
    const LibraryPrints& base, const BendTypeLibrary& mine, const BendTypeLibrary* theirs, const MergeAnswers& answers)
{
    return MergeLibraries(base, mine, theirs, theirs ? PrintsOf(*theirs) : LibraryPrints(), answers);
}

// Works in stages: settle every code, list the result as record indexes, compare that list with
// mine, and copy records only if it differs.
MergeResult MergeLibraries(const LibraryPrints& base, const BendTypeLibrary& mine, const BendTypeLibrary* theirs,
    const LibraryPrints& theirsPrints, const MergeAnswers& answers, const LibraryPrints* givenMinePrints)
{
    MergeResult result;
    // Without a file the empty `none` steers the merge: t gets no units, so no record of kNone is
    // ever looked up.
    static const BendTypeLibrary kNone;
    const bool noFile = theirs == nullptr;
    const BendTypeLibrary& file = noFile ? kNone : *theirs;
    const LibraryPrints none;
    const LibraryPrints& filePrints = noFile ? none : theirsPrints;
    // Nothing changed in the file since this editor last read or wrote it: what is in memory is the
    // merge, as a single editor would have saved it.
    const auto printsOfMine = [&] {
        if (givenMinePrints)
            return *givenMinePrints;
        return noFile ? PrintsOf(mine) : PrintsOf(mine, file, filePrints);
    };
    // A missing file counts as unchanged only if the base was empty too. Otherwise every code of
    // the base counts as deleted there, and those untouched in mine are removed.
    if (noFile ? base.empty() : filePrints == base) {
        result.prints = printsOfMine();
        return result;
    }

    const Grouped b = group(base);
    const LibraryPrints minePrints = printsOfMine();
    const Grouped m = group(minePrints);
    const Grouped t = group(filePrints);

    std::unordered_map<quint64, MergeChoice> choice;
    choice.reserve(m.units.size() + t.units.size());
    // Settles one code once, however many records carry it. The key comes from mine or the file,
    // so at least one side holds it.
    const auto decide = [&](quint64 key) {
        if (choice.count(key))
            return;
        const auto ub = b.units.find(key);
        const auto um = m.units.find(key);
        const auto ut = t.units.find(key);
        const bool hasB = ub != b.units.end();
        const bool hasM = um != m.units.end();
        const bool hasT = ut != t.units.end();
        // Both sides are in memory here and are compared byte for byte; the base exists only as
        // prints, so the next two tests rely on those.
        const bool same = hasM == hasT && (!hasM || sameUnit(mine, m, um->second, file, t, ut->second));
        const bool mineUnchanged = hasM == hasB && (!hasM || um->second.print == ub->second.print);
        const bool fileUnchanged = hasT == hasB && (!hasT || ut->second.print == ub->second.print);
        // When both sides agree, choosing the file keeps its records where they stand. If mine is
        // unchanged and the file lacks the code, the choice means deletion.
        if (same || mineUnchanged) {
            choice[key] = MergeChoice::Theirs;
            return;
        }
        // Also covers a code new in mine: neither base nor file has it, so the file counts as
        // unchanged.
        if (fileUnchanged) {
            choice[key] = MergeChoice::Mine;
            return;
        }
        const quint64 theirsPrint = hasT ? ut->second.print : 0;
        const auto a = answers.constFind(key);
        // An answer given when the file lacked the unit carries 0, and holds only while the file
        // still lacks it.
        if (a != answers.constEnd() && a->theirsPrint == theirsPrint) {
            choice[key] = a->choice;
            return;
        }
        MergeConflict conflict;
        conflict.key = key;
        conflict.code = hasM ? shownCode(mine[um->second.first]) : shownCode(file[ut->second.first]);
        // A code added on both sides with different bytes is a conflict too, but not a deletion.
        conflict.deletion = !hasM || !hasT;
        conflict.theirsPrint = theirsPrint;
        result.conflicts.push_back(conflict);
        choice[key] = MergeChoice::Theirs; // not used: the merge is not made while a conflict is open
    };
    // Mine goes first, so conflicts are listed in its order, followed by codes found only in the
    // file. Codes left only in the base are gone from both sides and need no decision.
    for (const quint64 key : m.keys) {
        if (key != 0)
            decide(key);
    }
    for (const quint64 key : t.keys) {
        if (key != 0)
            decide(key);
    }
    if (!result.conflicts.empty())
        return result;

    std::vector<int> fromFile; // > 0: record of the file; < 0: record of mine
    fromFile.reserve(static_cast<std::size_t>(std::max(file.count(), mine.count())) + 1);
    for (std::size_t i = 0; i < t.keys.size(); ++i) {
        const int index = static_cast<int>(i) + 1;
        const quint64 key = t.keys[i];
        if (key == 0 || choice[key] == MergeChoice::Theirs) {
            fromFile.push_back(index);
            continue;
        }
        // A unit taken from mine goes in whole at the file's first record of that code; the file's
        // later ones are dropped. With file A, B, A, where B is new there, and mine holding A at 1
        // and 2, the list becomes -1, -2, 2.
        if (t.units.at(key).first != index)
            continue;
        const auto um = m.units.find(key);
        // Mine was chosen and has no such code, so the deletion made here stands.
        if (um == m.units.end())
            continue;
        for (int j = um->second.first; j != 0; j = m.next[static_cast<std::size_t>(j - 1)])
            fromFile.push_back(-j);
    }
    // Adds what the file does not hold. Blank slots of mine are left out, since the file's slots
    // set the layout; a code deleted in the file is reported once, at its first record.
    for (std::size_t k = 0; k < m.keys.size(); ++k) {
        const int j = static_cast<int>(k) + 1;
        const quint64 key = m.keys[k];
        if (key == 0 || t.units.count(key))
            continue;
        if (choice[key] == MergeChoice::Mine)
            fromFile.push_back(-j);
        else if (m.units.at(key).first == j)
            result.removed.push_back(key);
    }

    // The count is tested first, which keeps the indexes into mine in range.
    const bool equalsMine = static_cast<int>(fromFile.size()) == mine.count() && [&] {
        for (std::size_t k = 0; k < fromFile.size(); ++k) {
            const int from = fromFile[k];
            const BendTypeRecord& r = from > 0 ? file[from] : mine[-from];
            if (r.bytes() != mine[static_cast<int>(k) + 1].bytes())
                return false;
        }
        return true;
    }();
    if (equalsMine) {
        result.removed.clear();
        result.prints = minePrints;
        return result;
    }
    result.tookTheirs = true;
    // If every record is gone, one still remains, with the print of a default record and key 0;
    // otherwise the loop below overwrites each of these prints.
    const int count = std::max(static_cast<int>(fromFile.size()), 1);
    result.merged = BendTypeLibrary(count);
    result.prints.assign(static_cast<std::size_t>(count), RecordPrint{RecordFingerprint(BendTypeRecord()), 0});
    for (std::size_t k = 0; k < fromFile.size(); ++k) {
        const int from = fromFile[k];
        result.merged[static_cast<int>(k) + 1] = from > 0 ? file[from] : mine[-from];
        // Prints travel with their records, so nothing is hashed again.
        result.prints[k] = from > 0 ? filePrints[static_cast<std::size_t>(from - 1)]
                                    : minePrints[static_cast<std::size_t>(-from - 1)];
    }
    return result;
}

// Writes `result` only when it returns true; after false the caller's result is untouched.
bool MergeInPlace(const LibraryPrints& base, const BendTypeLibrary& mine, const LibraryPrints& minePrints,
    const LibraryPrints& theirsPrints, const ChangedRecords& changedThere, const MergeAnswers& answers,
    MergeResult& result)
{
    const std::size_t n = base.size();
    if (n == 0 || minePrints.size() != n || theirsPrints.size() != n || static_cast<std::size_t>(mine.count()) != n)
        return false;
    std::vector<std::size_t> changed;
    for (std::size_t i = 0; i < n; ++i) {
        if (base[i].code != minePrints[i].code || base[i].code != theirsPrints[i].code)
            return false;
        if (base[i].bytes != minePrints[i].bytes || base[i].bytes != theirsPrints[i].bytes)
            changed.push_back(i);
    }
    // For 1,000 records the limit is 266 changes.
    if (changed.size() > n / 4 + 16)
        return false; // many changes: the whole merge is as quick
    // Each changed code held once: a few codes, looked for in every record.
    std::vector<quint64> codes;
    for (std::size_t i : changed) {
        if (base[i].code != 0 && std::find(codes.begin(), codes.end(), base[i].code) == codes.end())
            codes.push_back(base[i].code);
    }
    // The scan below compares each record with each of these codes, so their number bounds its
    // cost.
    if (codes.size() > 64)
        return false;
    // A changed code held twice forms a unit of several records, which cannot be settled record by
    // record. Blank slots are not in the list and may repeat.
    std::vector<int> held(codes.size(), 0);
    for (std::size_t i = 0; i < n && !codes.empty(); ++i) {
        for (std::size_t c = 0; c < codes.size(); ++c) {
            if (base[i].code == codes[c] && ++held[c] > 1)
                return false;
        }
    }
    // Points into changedThere without copying, so that list must stay unchanged during the merge.
    std::unordered_map<int, const BendTypeRecord*> there;
    for (const auto& [index, record] : changedThere)
        there[index] = &record;

    MergeResult r;
    r.prints = minePrints;
    for (std::size_t i : changed) {
        const int index = static_cast<int>(i) + 1;
        const bool changedHere = minePrints[i].bytes != base[i].bytes;
        const bool changedInFile = theirsPrints[i].bytes != base[i].bytes;
        if (!changedInFile)
            continue; // keep mine
        const auto t = there.find(index);
        // The prints say the file changed here but its record was not supplied, so the whole merge
        // has to be made.
        if (t == there.end())
            return false;
        const BendTypeRecord& theirs = *t->second;
        const bool slot = base[i].code == 0;
        // An empty slot has no code to ask about: the file's bytes win even if mine changed too,
        // as in the whole merge.
        bool takeTheirs = slot || !changedHere || theirs.bytes() == mine[index].bytes();
        if (!takeTheirs) {
            const quint64 key = base[i].code;
            // The print group would give a unit of this one record, so answers match whichever
            // merge found the conflict.
            const quint64 unitPrint = chain(0, theirsPrints[i].bytes);
            const auto a = answers.constFind(key);
            if (a != answers.constEnd() && a->theirsPrint == unitPrint) {
                takeTheirs = a->choice == MergeChoice::Theirs;
            } else {
                MergeConflict conflict;
                conflict.key = key;
                conflict.code = shownCode(mine[index]);
                conflict.theirsPrint = unitPrint;
                r.conflicts.push_back(conflict);
                continue;
            }
        }
        // Equal bytes need no patch, and the print already taken from mine is right for them.
        if (takeTheirs && theirs.bytes() != mine[index].bytes()) {
            r.patch.emplace_back(index, theirs);
            r.prints[i] = theirsPrints[i];
        }
    }
    // Changes gathered before or after a conflict are dropped, so a merge is never applied in
    // part.
    if (!r.conflicts.empty()) {
        r.patch.clear();
        r.prints.clear();
    }
    r.tookTheirs = !r.patch.empty();
    result = std::move(r);
    return true;
}
