#include "editor/librarymerge.h"

#include "util/text.h"

#include <cstring>
#include <unordered_map>

namespace {

constexpr quint64 kMul = 0x9E3779B97F4A7C15ull;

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

// Keys of the ASCII codes are the code's bytes themselves; others go through the editor's own text rule.
constexpr quint64 kAsciiKey = 1ull << 62;
constexpr quint64 kTextKey = 1ull << 63;

struct Unit {
    int first = -1; // 1-based index of its first record
    int count = 0;
    quint64 print = 0;
};

using Units = std::unordered_map<quint64, Unit>;

quint64 chain(quint64 unitPrint, quint64 recordPrint)
{
    return nonZero(mix((unitPrint ^ recordPrint) * kMul + 0x632BE59BD9B4E019ull));
}

void addTo(Units& units, quint64 key, int index, quint64 recordPrint)
{
    Unit& u = units[key];
    if (u.count == 0)
        u.first = index;
    ++u.count;
    u.print = chain(u.print, recordPrint);
}

Units unitsOf(const BendTypeLibrary& library, std::vector<quint64>& keys)
{
    Units units;
    units.reserve(static_cast<std::size_t>(library.count()) * 2);
    keys.resize(static_cast<std::size_t>(library.count()));
    for (int i = 1; i <= library.count(); ++i) {
        const quint64 key = CodeKey(library[i]);
        keys[static_cast<std::size_t>(i - 1)] = key;
        if (key != 0)
            addTo(units, key, i, RecordFingerprint(library[i]));
    }
    return units;
}

// The records of one code in both libraries, byte for byte and in order.
bool sameUnit(const BendTypeLibrary& a, const std::vector<quint64>& aKeys, const Unit& ua, const BendTypeLibrary& b,
    const std::vector<quint64>& bKeys, const Unit& ub, quint64 key)
{
    if (ua.count != ub.count || ua.print != ub.print)
        return false;
    int i = ua.first;
    int j = ub.first;
    for (int n = 0; n < ua.count; ++n) {
        while (aKeys[static_cast<std::size_t>(i - 1)] != key)
            ++i;
        while (bKeys[static_cast<std::size_t>(j - 1)] != key)
            ++j;
        if (a[i].bytes() != b[j].bytes())
            return false;
        ++i;
        ++j;
    }
    return true;
}

QString shownCode(const BendTypeRecord& record)
{
    return TrimAll(record.typeName());
}

} // namespace

quint64 RecordFingerprint(const BendTypeRecord& record)
{
    const char* p = record.bytes().data();
    constexpr int kWords = BendTypeRecord::kSize / 8;
    quint64 h = 0x243F6A8885A308D3ull;
    for (int w = 0; w < kWords; ++w) {
        quint64 v;
        std::memcpy(&v, p + w * 8, 8);
        h = (h ^ mix(v + kMul)) * kMul;
        h ^= h >> 32;
    }
    quint64 tail = 0;
    std::memcpy(&tail, p + kWords * 8, BendTypeRecord::kSize - kWords * 8);
    return nonZero(mix(h ^ mix(tail + 0x13198A2E03707344ull)));
}

quint64 CodeKey(const BendTypeRecord& record)
{
    const char* c = record.bytes().data();
    const auto u = [](char ch) { return static_cast<unsigned char>(ch); };
    if (u(c[0]) < 0x80 && u(c[1]) < 0x80 && u(c[2]) < 0x80) {
        // The same steps as the text routines: leading NULs then leading blanks, trailing NULs then
        // trailing blanks.
        int from = 0;
        int to = 3;
        while (from < to && c[from] == '\0')
            ++from;
        while (from < to && c[from] == ' ')
            ++from;
        while (to > from && c[to - 1] == '\0')
            --to;
        while (to > from && c[to - 1] == ' ')
            --to;
        bool nulsOnly = true;
        bool blanksOnly = true;
        for (int i = from; i < to; ++i) {
            nulsOnly = nulsOnly && c[i] == '\0';
            blanksOnly = blanksOnly && c[i] == ' ';
        }
        if (nulsOnly || blanksOnly)
            return 0;
        quint64 key = kAsciiKey | (static_cast<quint64>(to - from) << 24);
        for (int i = from; i < to; ++i) {
            char ch = c[i];
            if (ch >= 'a' && ch <= 'z')
                ch = static_cast<char>(ch - 'a' + 'A');
            key |= static_cast<quint64>(u(ch)) << (8 * (2 - (i - from)));
        }
        return key;
    }
    const QString code = record.typeName();
    if (IsBlank(code))
        return 0;
    const QString text = TrimAll(code).toUpper();
    const QByteArray utf8 = text.toUtf8();
    quint64 h = 0x452821E638D01377ull;
    for (char ch : utf8)
        h = mix((h ^ u(ch)) * kMul);
    return kTextKey | (h >> 2);
}

LibraryPrints PrintsOf(const BendTypeLibrary& library)
{
    LibraryPrints prints(static_cast<std::size_t>(library.count()));
    for (int i = 1; i <= library.count(); ++i)
        prints[static_cast<std::size_t>(i - 1)] = {RecordFingerprint(library[i]), CodeKey(library[i])};
    return prints;
}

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
    MergeResult result;
    const bool noFile = theirs == nullptr;
    // Nothing changed in the file since this editor last read or wrote it: what is in memory is the
    // merge, as a single editor would have saved it.
    if (noFile ? base.empty() : MatchesPrints(*theirs, base))
        return result;

    Units baseUnits;
    baseUnits.reserve(base.size() * 2);
    for (std::size_t i = 0; i < base.size(); ++i) {
        if (base[i].code != 0)
            addTo(baseUnits, base[i].code, static_cast<int>(i) + 1, base[i].bytes);
    }
    std::vector<quint64> mineKeys;
    const Units mineUnits = unitsOf(mine, mineKeys);
    static const BendTypeLibrary kNone;
    const BendTypeLibrary& file = noFile ? kNone : *theirs;
    std::vector<quint64> fileKeys;
    Units fileUnits;
    if (!noFile)
        fileUnits = unitsOf(file, fileKeys);

    std::unordered_map<quint64, MergeChoice> choice;
    choice.reserve(mineUnits.size() + fileUnits.size());
    const auto decide = [&](quint64 key) {
        if (choice.count(key))
            return;
        const auto b = baseUnits.find(key);
        const auto m = mineUnits.find(key);
        const auto t = fileUnits.find(key);
        const bool hasB = b != baseUnits.end();
        const bool hasM = m != mineUnits.end();
        const bool hasT = t != fileUnits.end();
        const bool same = hasM == hasT && (!hasM || sameUnit(mine, mineKeys, m->second, file, fileKeys, t->second, key));
        const bool mineUnchanged = hasM == hasB && (!hasM || m->second.print == b->second.print);
        const bool fileUnchanged = hasT == hasB && (!hasT || t->second.print == b->second.print);
        if (same || mineUnchanged) {
            choice[key] = MergeChoice::Theirs;
            return;
        }
        if (fileUnchanged) {
            choice[key] = MergeChoice::Mine;
            return;
        }
        const quint64 theirsPrint = hasT ? t->second.print : 0;
        const auto a = answers.constFind(key);
        if (a != answers.constEnd() && a->theirsPrint == theirsPrint) {
            choice[key] = a->choice;
            return;
        }
        MergeConflict conflict;
        conflict.key = key;
        conflict.code = hasM ? shownCode(mine[m->second.first]) : shownCode(file[t->second.first]);
        conflict.deletion = !hasM || !hasT;
        conflict.theirsPrint = theirsPrint;
        result.conflicts.push_back(conflict);
        choice[key] = MergeChoice::Theirs; // not used: the merge is not made while a conflict is open
    };
    for (int i = 1; i <= mine.count(); ++i) {
        if (const quint64 key = mineKeys[static_cast<std::size_t>(i - 1)]; key != 0)
            decide(key);
    }
    for (std::size_t i = 0; i < fileKeys.size(); ++i) {
        if (fileKeys[i] != 0)
            decide(fileKeys[i]);
    }
    if (!result.conflicts.empty())
        return result;

    std::vector<BendTypeRecord> out;
    out.reserve(static_cast<std::size_t>(std::max(file.count(), mine.count())) + 1);
    for (std::size_t i = 0; i < fileKeys.size(); ++i) {
        const int index = static_cast<int>(i) + 1;
        const quint64 key = fileKeys[i];
        if (key == 0 || choice[key] == MergeChoice::Theirs) {
            out.push_back(file[index]);
            continue;
        }
        if (fileUnits.at(key).first != index)
            continue;
        const auto m = mineUnits.find(key);
        if (m == mineUnits.end())
            continue;
        for (int j = m->second.first; j <= mine.count(); ++j) {
            if (mineKeys[static_cast<std::size_t>(j - 1)] == key)
                out.push_back(mine[j]);
        }
    }
    for (int j = 1; j <= mine.count(); ++j) {
        const quint64 key = mineKeys[static_cast<std::size_t>(j - 1)];
        if (key == 0)
            continue;
        if (choice[key] == MergeChoice::Mine && !fileUnits.count(key))
            out.push_back(mine[j]);
        else if (choice[key] == MergeChoice::Theirs && !fileUnits.count(key)
            && mineUnits.at(key).first == j)
            result.removed.push_back(key);
    }
    if (out.empty())
        out.emplace_back();

    const bool equalsMine = static_cast<int>(out.size()) == mine.count()
        && std::memcmp(out.data(), mine.data(), out.size() * sizeof(BendTypeRecord)) == 0;
    if (equalsMine)
        return result;
    result.tookTheirs = true;
    result.merged = BendTypeLibrary(static_cast<int>(out.size()));
    std::memcpy(result.merged.data(), out.data(), out.size() * sizeof(BendTypeRecord));
    return result;
}
