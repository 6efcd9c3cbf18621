// Writes the demo installation used by `make run`: a setup sheet and a library of a few custom bend
// types, under the drives folder given as the only argument (its drive C).
#include "library/bendtypelibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QSaveFile>
#include <QStringList>

#include <cstdio>

namespace {

struct DemoBendType {
    const char* code;
    const char* heavyLight;
    const char* dimLetters;
    const char* lengthFormula;
    const char* lengthFormula2;
    QStringList hooks;
    QStringList bendDeducts; // 1 to 9 angle based, 10 not
    QStringList triangles;
    QStringList legs;
    QStringList placements;
    QStringList eraseRects;
    QList<qint16> directions;
};

QList<DemoBendType> demoBendTypes()
{
    return {
        {"H51", "H", "BCDE", "B+C+D+E", "", {"A90", "E90"}, {"BC=90*(PI/180)", "CD=90*(PI/180)", "DE=90*(PI/180)"}, {},
            {}, {"B0205S", "C1002E", "D0218S", "E1012W"}, {"E02011028"}, {1, 1, 1}},
        {"S60", "L", "ABCD", "A+B+C+D", "", {"A135", "D135"}, {"AB=90*(PI/180)", "BC=90*(PI/180)", "CD=90*(PI/180)"},
            {}, {}, {"A0205S", "B0510E", "C1005N", "D0210W"}, {}, {1, 1, 1}},
        {"X12", "L", "ABCHK", "A+B+C", "", {"G90"}, {"AB=45*(PI/180)", "BC=180*(PI/180)-ARCTAN(K/H)"}, {"CHK"}, {},
            {"A0205S", "B0810E", "H1214S", "K1410E"}, {"A02011028", "C03021128"}, {2, 2}},
        {"T40", "H", "ABRG", "A+2*PI*R+G", "", {"A180", "G135"},
            {"AB=180*(PI/180)", "", "", "", "", "", "", "", "", ".5*J"}, {}, {"O=B+D+F+2*K"}, {"A0205S", "R0810N"}, {},
            {3}},
        {"Z7", "L", "ABCDEFGHJKLM", "A+B+C+D+E+F+G+H+J+K+", "L+M", {},
            {"AB=90*(PI/180)", "BC=90*(PI/180)", "CD=90*(PI/180)", "DE=90*(PI/180)", "EF=90*(PI/180)"}, {"CHK", "EHK"},
            {"O=B+D+F+2*K", "P=A+C"}, {"A0205S", "B0510E", "C1005N", "D0210W", "E0305S"}, {"F02011028"},
            {1, 2, 1, 2, 4}},
    };
}

BendTypeLibrary demoLibrary()
{
    const QList<DemoBendType> types = demoBendTypes();
    BendTypeLibrary library(static_cast<int>(types.size()));
    for (int i = 0; i < types.size(); ++i) {
        const DemoBendType& d = types[i];
        BendTypeRecord& r = library[i + 1];
        r.setTypeName(QString::fromLatin1(d.code));
        r.setHeavyLight(QString::fromLatin1(d.heavyLight));
        r.setDimLetters(QString::fromLatin1(d.dimLetters));
        r.setLengthFormula(QString::fromLatin1(d.lengthFormula));
        r.setLengthFormula2(QString::fromLatin1(d.lengthFormula2));
        for (int n = 1; n <= 2; ++n)
            r.setHook(n, d.hooks.value(n - 1));
        for (int n = 1; n <= 10; ++n)
            r.setBendDeduct(n, d.bendDeducts.value(n - 1));
        for (int n = 1; n <= 5; ++n) {
            r.setRightTriangle(n, d.triangles.value(n - 1));
            r.setLegFormula(n, d.legs.value(n - 1));
        }
        for (int n = 1; n <= 15; ++n)
            r.setTagDimPlacement(n, d.placements.value(n - 1));
        for (int n = 1; n <= 10; ++n)
            r.setEraseRect(n, d.eraseRects.value(n - 1));
        for (int n = 1; n <= 9; ++n)
            r.setBendDirection(n, d.directions.value(n - 1));
    }
    return library;
}

QByteArray demoSetupSheet()
{
    const QMap<int, QPair<const char*, const char*>> lines = {
        {1, {"System drive", "C:"}},
        {2, {"Data drive", "C:"}},
        {20, {"Print control option (0 = none)", "0"}},
        {33, {"Printer font name", "Courier"}},
        {34, {"Printer font size (points)", " 9.75"}},
        {35, {"Bend type printout ruled (Y/N)", "Y"}},
        {133, {"Bend type library read only (Y/N)", "N"}},
        {135, {"Done sound wave file", ""}},
        {168, {"Print preview (Y/N)", "Y"}},
        {173, {"Close preview after printing (Y/N)", "Y"}},
        {297, {"Alert sound wave file", ""}},
        {345, {"User colour 1 (NAME,R,G,B)", ""}},
        {378, {"Read data through a local copy (Y/N)", "N"}},
        {381, {"Printer handles copies (Y/N)", "N"}},
        {468, {"Setup database", ""}},
        {469, {"Setup database option", ""}},
        {518, {"Browse for data drive at start (Y/N)", "N"}},
        {519, {"Data drive browse starts on", "C:"}},
        {563, {"Corner codes in black only (Y/N)", "N"}},
        {565, {"Hide preview while printing (Y/N)", "Y"}},
    };
    QByteArray out;
    for (int k = 1; k <= 800; ++k) {
        QString line;
        if (lines.contains(k)) {
            line = QString::fromLatin1(lines[k].first).leftJustified(40, u' ', true)
                + QString::fromLatin1(lines[k].second);
        }
        out += line.leftJustified(100, u' ', true).toLatin1() + "\r\n";
    }
    return out;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: makedemo DRIVES-FOLDER\n");
        return 2;
    }
    const QString c = args[1] + QStringLiteral("/c/KORDEX");
    const BendTypeLibrary demo = demoLibrary();
    const QByteArray library(demo.data(), static_cast<qsizetype>(demo.byteSize()));
    if (!writeFile(c + QStringLiteral("/DATA/BENDING/BENDARIO.DAT"), library)
        || !writeFile(c + QStringLiteral("/SYSTEM/PARMS.TXT"), demoSetupSheet())) {
        std::fprintf(stderr, "makedemo: cannot write under %s\n", qPrintable(args[1]));
        return 1;
    }
    return 0;
}
