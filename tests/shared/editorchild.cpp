// The real main window in a process of its own, one simulated workstation's editor, driven through its
// widgets by real mouse and key events. Only the message and input boxes are scripted.
//   editorchild <drives folder> <runtime folder>
// Commands on standard input, one a line; each is answered by the lines it prints and then "ok":
//   pick CODE            clicks the list entry CODE
//   type ROW TEXT        types TEXT into the value cell of grid row ROW and presses Enter
//   answer yes|no        the answer to the next question
//   cell ROW             prints "cell <text>" of the value cell of row ROW
//   label                prints "label <text>" of Label2
//   close                closes the window (which saves) and ends
// Every message box shown is printed as "box <title>|<text>" with line ends as "\n".
#include "platform/clock.h"
#include "platform/hostpaths.h"
#include "platform/mousepointer.h"
#include "platform/soundplayer.h"
#include "platform/userdialogs.h"
#include "state/program.h"
#include "state/searchwindowopener.h"
#include "widgets/modalrunner.h"
#include "widgets/singleinstance.h"
#include "widgets/spreadgrid.h"
#include "windows/frmbendario.h"

#include <QApplication>
#include <QLabel>
#include <QSocketNotifier>
#include <QTest>
#include <QTextStream>

#include <cstdio>
#include <deque>
#include <iostream>
#include <string>

namespace {

class PrintingDialogs : public UserDialogs {
public:
    using UserDialogs::message;
    DialogAnswer message(
        const QString& text, const QString& title, DialogButtons, DialogIcon, DialogAnswer defaultAnswer) override
    {
        QString shown = text;
        shown.replace(QStringLiteral("\r\n"), QStringLiteral("\\n"));
        std::cout << "box " << title.toStdString() << '|' << shown.toStdString() << std::endl;
        if (answers.empty())
            return defaultAnswer;
        const DialogAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
    QString input(const QString&, const QString&, const QString& defaultText) override { return defaultText; }
    void beep() override { }
    std::deque<DialogAnswer> answers;
};

class NoSearch : public SearchWindowOpener {
public:
    SearchResult open(const SearchRequest&) override { return {}; }
};

void pick(frmBendario& window, const QString& code)
{
    auto* list = window.findChild<BendTypeList*>(QStringLiteral("List1"));
    for (int i = 0; i < list->count(); ++i) {
        if (list->shownText(i).trimmed() == code) {
            list->scrollToRow(i);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->rowRect(i).center());
            return;
        }
    }
    std::cout << "no entry " << code.toStdString() << std::endl;
}

void type(frmBendario& window, int row, const QString& text)
{
    auto* grid = window.findChild<SpreadGrid*>(QStringLiteral("vaSpread1"));
    grid->setFocus();
    grid->setActiveCell(2, row);
    for (QChar c : text)
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: editorchild <drives folder> <runtime folder>\n");
        return 2;
    }
    HostPaths::setDrivesFolder(args[1]);
    SystemClock clock;
    PrintingDialogs dialogs;
    SilentSoundPlayer sound;
    NoMousePointer pointer;
    Program program(clock, dialogs, sound, pointer);
    NoSearch search;
    ModalRunner modal;
    SingleInstance instance(QStringLiteral("bendario"), args[2]);
    frmBendario window(program, modal, search);
    if (!window.Form_Load(instance))
        return 1;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    QApplication::setActiveWindow(&window);
    std::cout << "ready" << std::endl;

    std::string raw;
    while (std::getline(std::cin, raw)) {
        const QString line = QString::fromStdString(raw).trimmed();
        const QString verb = line.section(u' ', 0, 0);
        if (verb == u"pick") {
            pick(window, line.section(u' ', 1));
        } else if (verb == u"type") {
            type(window, line.section(u' ', 1, 1).toInt(), line.section(u' ', 2));
        } else if (verb == u"answer") {
            dialogs.answers.push_back(line.section(u' ', 1) == u"yes" ? DialogAnswer::Yes : DialogAnswer::No);
        } else if (verb == u"cell") {
            const auto* grid = window.findChild<SpreadGrid*>(QStringLiteral("vaSpread1"));
            std::cout << "cell " << grid->text(2, line.section(u' ', 1).toInt()).toStdString() << std::endl;
        } else if (verb == u"label") {
            std::cout << "label " << window.findChild<QLabel*>(QStringLiteral("Label2"))->text().toStdString()
                      << std::endl;
        } else if (verb == u"close") {
            window.close();
            std::cout << "ok" << std::endl;
            return 0;
        }
        std::cout << "ok" << std::endl;
    }
    return 0;
}
