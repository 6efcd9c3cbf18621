#include "editor/librarycommands.h"

#include "library/bendtypelibrary.h"
#include "util/codepage.h"
#include "util/text.h"

#include <QHash>

namespace LibraryCommands {

namespace {

QString countText(int n)
{
    // The sign position of a non-negative number.
    return n < 0 ? QString::number(n) : u' ' + QString::number(n);
}

} // namespace

QString NormalisedCode(const QString& answer)
{
    // The code is stored in the code page: a character it lacks is stored as "?", and a code kept in any
    // other spelling would find no record, so that edits to it would go nowhere.
    QString code = DecodeWindows1252(EncodeWindows1252(UpperCase1252(TrimAll(UpperCase1252(answer))))).left(3);
    // One strip can leave a NUL at the end ("A", NUL, blank gives "A" and NUL); stored padded with blanks,
    // such a code would no longer be the same code as the one kept.
    if (code.contains(QChar(u'\0'))) {
        for (QString stripped = TrimAll(code); stripped != code; stripped = TrimAll(code))
            code = stripped;
    }
    return code;
}

QString NormalisedPath(const QString& answer)
{
    return UpperCase1252(TrimAll(UpperCase1252(answer)));
}

QString ConflictAnswer(const QString& typed)
{
    return UpperCase1252(typed).left(1);
}

bool IsConflictDecided(const QString& answer)
{
    return answer == u"A" || answer == u"Y" || answer == u"N";
}

MergeCounts MergeBendTypes(BendTypeLibrary& into, const BendTypeLibrary& from, const AskReplace& ask)
{
    MergeCounts counts;
    // First holder of each code, so that a large merge file does not scan the library once per record.
    // Blank codes are never looked up and so are not held.
    QHash<TypeNameKey, int> firstHolder;
    const BendTypeLibrary& held = into;
    for (int i = 1; i <= held.count(); ++i) {
        if (!IsBlank(held[i].typeName()) && !firstHolder.contains(held[i].typeNameKey()))
            firstHolder.insert(held[i].typeNameKey(), i);
    }

    QString answer;
    const int records = from.count();
    for (int k = 1; k <= records; ++k) {
        const BendTypeRecord& r = from[k];
        const QString typeName = r.typeName();
        if (IsBlank(typeName))
            continue;
        const TypeNameKey key = r.typeNameKey();
        const auto holder = firstHolder.constFind(key);
        if (holder == firstHolder.constEnd()) {
            ++counts.added;
            if (IsBlank(held[1].typeName())) {
                into.replace(1, r);
                firstHolder.insert(key, 1);
            } else {
                into.append(r);
                firstHolder.insert(key, into.count());
            }
            continue;
        }
        if (answer != u"A") {
            answer.clear();
            do {
                answer = ConflictAnswer(ask(TrimAll(typeName)));
                if (answer.isEmpty()) {
                    counts.cancelled = true;
                    return counts;
                }
            } while (!IsConflictDecided(answer));
        }
        if (answer != u"N") {
            ++counts.replaced;
            into.replace(holder.value(), r);
        }
    }
    return counts;
}

QString MergeSummaryText(const QString& path, const MergeCounts& counts)
{
    return QStringLiteral("Bend Type File ") + path + QStringLiteral(" Has been Imported and Merged") + kCrLf + kCrLf
        + QStringLiteral("Bend Types Replaced = ") + countText(counts.replaced) + kCrLf
        + QStringLiteral("Bend Types Added = ") + countText(counts.added) + kCrLf;
}

QString FloppyDrive(const QString& answer)
{
    return UpperCase1252(TrimAll(ReplaceAll(answer, QStringLiteral(":"), QString())));
}

QString FloppyTarget(const QString& drive, const QString& sourcePath)
{
    if (drive.size() != 1 || drive[0] < u'A' || drive[0] > u'Z')
        return QString();
    return drive + u':' + FileNamePart(sourcePath);
}

} // namespace LibraryCommands
