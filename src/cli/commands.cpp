/*
 * Turns the parsed command line into a typed request and hands it to the Run function that does
 * the work, whose exit code the handler passes back. The table in CliCommands() ties a command's
 * name and help texts to its handler, and the handlers share small readers for the library, the
 * code, whole numbers and the PDF name. Wrong usage ends in Fail, which does not come back, so a
 * Run function starts only once its request is complete. Option names are plain strings that must
 * be spelled alike in the table and in the handler, since the compiler cannot compare them.
 */
#include "cli/commands.h"

#include "util/text.h"

#include <QFileInfo>

namespace {

// Belongs in the table entry of a command whose handler calls libraryArgument(), which is where
// the option is read; report does not, and so does not list it.
const CliOption kInstalledOption{{QStringLiteral("installed")},
    QStringLiteral("read this installation's own library in place of FILE: the data drive is line 2 of the setup "
                   "sheet, which C:\\KORDEX\\SYSTEM\\PARMSDRV.TXT points to"),
    {}};
const CliOption kJsonOption{{QStringLiteral("json")}, QStringLiteral("write JSON in place of text"), {}};
const std::pair<QString, QString> kFileArgument{QStringLiteral("FILE"),
    QStringLiteral("a bend type library file (a suite path such as C:\\KORDEX\\DATA\\BENDING\\BENDARIO.DAT, or a "
                   "path of this host); - reads it from standard input")};
const std::pair<QString, QString> kCodeArgument{
    QStringLiteral("CODE"), QStringLiteral("a bend type code; case and blanks at either end do not count")};
const QString kPdfDescription
    = QStringLiteral("the PDF file to write; - writes the PDF to standard output and the messages to standard error");

// The library of FILE, or the installation's with --installed; `others` positional arguments follow FILE.
CliPath libraryArgument(const CliArguments& args, qsizetype others)
{
    // With --installed one positional argument fewer is due. For show, others is 1: "--installed
    // CODE" has one argument and goes through, while "--installed FILE CODE" has two, which is
    // others + 1, and gets the message that names the conflict.
    if (args.isSet(QStringLiteral("installed"))) {
        if (args.positional.size() == others + 1)
            Fail(kExitUsage, QStringLiteral("give either FILE or --installed, not both"));
        args.expectPositional(others);
        return InstalledLibraryPath();
    }
    // The count is checked before first() is called, because first() on an empty list is undefined
    // behaviour.
    args.expectPositional(others + 1);
    return ResolveCliPath(args.positional.first());
}

// The positional argument after the library's.
QString afterLibrary(const CliArguments& args)
{
    // last() fits both forms: it is the second argument after FILE, and the sole one with
    // --installed. libraryArgument(args, 1) has to run first, as its count check is what keeps the
    // list from being empty here.
    return args.positional.last();
}

std::optional<qint16> smallInteger(const QString& text)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    // The range is tested on the int, before it is narrowed: 40000 parses well but is refused,
    // where the cast alone would turn it into -25536.
    if (!ok || n < -32768 || n > 32767)
        return std::nullopt;
    return static_cast<qint16>(n);
}

// Callers test isSet() first, so an option left out keeps its default and does not end up here as
// a number that cannot be read.
qint16 integerOption(const CliArguments& args, const QString& name)
{
    const QString text = args.value(name);
    const std::optional<qint16> n = smallInteger(text);
    if (!n)
        Fail(kExitUsage,
            QStringLiteral("--%1 needs a whole number from -32768 to 32767, not \"%2\"").arg(name, printable(text)));
    return *n;
}

// The name is returned as typed, without passing through ResolveCliPath(), so "-" reaches the
// request unchanged.
QString pdfOption(const CliArguments& args)
{
    const QString pdf = args.value(QStringLiteral("pdf"));
    if (pdf.isEmpty())
        Fail(kExitUsage, QStringLiteral("--pdf needs a file name, or - for standard output"));
    return pdf;
}

int list(const CliArguments& args, CliStreams io)
{
    return RunList({libraryArgument(args, 0), args.isSet(QStringLiteral("json"))}, io);
}

int show(const CliArguments& args, CliStreams io)
{
    ShowRequest request;
    request.library = libraryArgument(args, 1);
    request.code = CodeArgument(afterLibrary(args));
    request.json = args.isSet(QStringLiteral("json"));
    return RunShow(request, io);
}

int dump(const CliArguments& args, CliStreams io)
{
    DumpRequest request;
    request.library = libraryArgument(args, 0);
    // Without --code the member stays without a value and RunDump writes every record. A code that
    // is given but held by no record makes RunDump fail.
    if (const std::optional<QString> code = args.optionalValue(QStringLiteral("code")))
        request.code = CodeArgument(*code);
    return RunDump(request, io);
}

int check(const CliArguments& args, CliStreams io)
{
    // The braces fill CheckRequest in the order its members are declared: library, json, formulas,
    // strict. The last three are all bool, so two of them swapped would still compile and turn on
    // the wrong check.
    return RunCheck({libraryArgument(args, 0), args.isSet(QStringLiteral("json")),
                        args.isSet(QStringLiteral("formulas")), args.isSet(QStringLiteral("strict"))},
        io);
}

int report(const CliArguments& args, CliStreams io)
{
    args.expectPositional(1);
    ReportRequest request;
    request.report = ResolveCliPath(args.positional.first());
    // Tested apart from pdfOption() so that a missing --pdf and an empty one get different
    // messages. Unlike printout, report has no text output to fall back on.
    if (!args.isSet(QStringLiteral("pdf")))
        Fail(kExitUsage, QStringLiteral("--pdf is missing: give the PDF file to write"));
    request.pdf = pdfOption(args);
    if (const std::optional<QString> setup = args.optionalValue(QStringLiteral("setup")))
        request.setup = ResolveCliPath(*setup);
    // A reference, so the lines below fill the request that goes to RunReport and not a copy of
    // its print part.
    TextReportRequest& print = request.print;
    print.fileName = request.report.host;
    // Without --title a report at /tmp/LIST.TXT is titled LIST.TXT.
    print.title = args.optionalValue(QStringLiteral("title")).value_or(QFileInfo(request.report.host).fileName());
    print.ruling = args.isSet(QStringLiteral("ruling"));
    print.rowSelection = args.isSet(QStringLiteral("rows"));
    // Assigned only when the option is given; otherwise the default of TextReportRequest stands.
    // The page limit below works the same way.
    if (args.isSet(QStringLiteral("first-ruled-row")))
        print.firstRuledRow = integerOption(args, QStringLiteral("first-ruled-row"));
    if (args.isSet(QStringLiteral("page-limit")))
        print.pageLimit = integerOption(args, QStringLiteral("page-limit"));
    // Where handoff.cpp supplies RunReport, this request is dropped and the PDF program reads the
    // command line again. Building it first still matters: a wrong line fails here, before another
    // program is started.
    return RunReport(request, io);
}

int printout(const CliArguments& args, CliStreams io)
{
    PrintoutRequest request;
    request.library = libraryArgument(args, 1);
    request.code = CodeArgument(afterLibrary(args));
    // No value asks for the text on standard output, while "-" asks for the PDF there, so the two
    // must stay distinct.
    if (args.isSet(QStringLiteral("pdf")))
        request.pdf = pdfOption(args);
    // Left out, the option keeps the request's default of true. In report the option of the same
    // name is a plain switch read with isSet(), so the two commands cannot share one option entry.
    if (const std::optional<QString> ruling = args.optionalValue(QStringLiteral("ruling"))) {
        if (SameText(*ruling, QStringLiteral("yes")))
            request.ruling = true;
        else if (SameText(*ruling, QStringLiteral("no")))
            request.ruling = false;
        else
            Fail(kExitUsage, QStringLiteral("--ruling takes yes or no, not \"%1\"").arg(printable(*ruling)));
    }
    return RunPrintout(request, io);
}

} // namespace

const QList<CliCommand>& CliCommands()
{
    // Built on the first call and kept until the program ends, so references into it stay valid.
    // It copies the option and argument constants above, which must be initialised by then; a call
    // from another file's static initialiser could come too early.
    static const QList<CliCommand> commands = {
        {QStringLiteral("list"), QStringLiteral("[options] FILE"),
            QStringLiteral("one line per record: record number and code"),
            QStringLiteral("Lists the records of a library file in file order: the record number, a tab and the "
                           "bend type code."),
            {kFileArgument}, {kInstalledOption, kJsonOption}, list},
        {QStringLiteral("show"), QStringLiteral("[options] FILE CODE"),
            QStringLiteral("the editing sheet of one bend type, lines 1 to 66"),
            QStringLiteral("Shows the editing sheet of the first bend type of the code, as the editor fills it: "
                           "prompt in columns 1 to 40, value from column 41."),
            {kFileArgument, kCodeArgument}, {kInstalledOption, kJsonOption}, show},
        {QStringLiteral("dump"), QStringLiteral("[options] FILE"), QStringLiteral("every record as JSON"),
            QStringLiteral("Writes every record, or those of one code, as JSON, one record a line, each field under "
                           "its name with a small first letter. A text element is \"text\" filled with blanks, null "
                           "for nothing but NULs, {\"text\": \"text\", \"fill\": \"nul\"} filled with NULs, or "
                           "{\"hex\": \"...\"} byte for byte for anything else; bendDirections are numbers."),
            {kFileArgument},
            {kInstalledOption,
                {{QStringLiteral("code")}, QStringLiteral("only the records of this code"), QStringLiteral("CODE")}},
            dump},
        {QStringLiteral("check"), QStringLiteral("[options] FILE"),
            QStringLiteral("look for problems; exit 0 when there are none, 1 when there are"),
            QStringLiteral("Looks for problems in a library file as the editor reads it: a length that is not a "
                           "whole number of records, blank and repeated codes, bend directions outside 0 to 4. Runs of "
                           "neighbouring records are named as ranges (records 1-40000). With --formulas also every "
                           "finding of every bend type's formulas, one line each: CODE line L col C: "
                           "error|warning: message (docs/formulas.md). Errors count as problems; warnings do not, "
                           "unless --strict."),
            {kFileArgument},
            {kInstalledOption, kJsonOption,
                {{QStringLiteral("formulas")},
                    QStringLiteral("check every bend type's formulas too; with --json the findings are a list "
                                   "of objects with code, record, line, column, severity and message"),
                    {}},
                {{QStringLiteral("strict")}, QStringLiteral("with --formulas, count warnings as problems too"), {}}},
            check},
        {QStringLiteral("report"), QStringLiteral("[options] FILE --pdf OUT"),
            QStringLiteral("print a text report to a PDF file"),
            QStringLiteral("Prints a text report through the print engine to a PDF file, with no dialog."),
            {{QStringLiteral("FILE"), QStringLiteral("the text report")}},
            {{{QStringLiteral("pdf")}, kPdfDescription, QStringLiteral("OUT")},
                {{QStringLiteral("title")}, QStringLiteral("the document's title; the report's file name by default"),
                    QStringLiteral("TEXT")},
                {{QStringLiteral("ruling")}, QStringLiteral("rule the rows"), {}},
                {{QStringLiteral("rows")}, QStringLiteral("the report is a row selection"), {}},
                {{QStringLiteral("first-ruled-row")}, QStringLiteral("the first row ruled"), QStringLiteral("N")},
                {{QStringLiteral("page-limit")}, QStringLiteral("print at most N pages"), QStringLiteral("N")},
                {{QStringLiteral("setup")}, QStringLiteral("take the report font and colours from this setup sheet"),
                    QStringLiteral("PARMS.TXT")}},
            report},
        {QStringLiteral("printout"), QStringLiteral("[options] FILE CODE"),
            QStringLiteral("the formula printout of one bend type, as text or PDF"),
            QStringLiteral("Writes the formula printout of the first bend type of the code: its text on standard "
                           "output, or with --pdf printed to a PDF file."),
            {kFileArgument, kCodeArgument},
            {kInstalledOption, {{QStringLiteral("pdf")}, kPdfDescription, QStringLiteral("OUT")},
                {{QStringLiteral("ruling")}, QStringLiteral("rule the PDF's rows (yes, the default, or no)"),
                    QStringLiteral("yes|no")}},
            printout},
    };
    return commands;
}
