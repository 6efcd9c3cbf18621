#include "mainwindowfixture.h"

#include "util/text.h"

#include <QLabel>
#include <QPushButton>

namespace {

class CreateDelete : public MainWindowTest {
protected:
    void click(const char* button)
    {
        auto* b = window->findChild<QPushButton*>(QString::fromLatin1(button));
        ASSERT_NE(b, nullptr) << button;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    void create(const QString& answer)
    {
        t.dialogs.type(answer);
        click("cmdCreateandeditnew");
    }
    void remove(const QString& answer)
    {
        t.dialogs.type(answer);
        click("cmdDeletebendtype");
    }
    QStringList codes()
    {
        QStringList out;
        for (int i = 1; i <= window->library().count(); ++i)
            out << window->library()[i].typeName();
        return out;
    }
    QString label2() { return window->findChild<QLabel*>(QStringLiteral("Label2"))->text(); }
    // The boxes shown, as "title|text".
    QStringList boxes()
    {
        QStringList out;
        for (const auto& s : t.dialogs.shown)
            out << s.title + u'|' + s.text;
        return out;
    }
};

TEST_F(CreateDelete, NoCodeGivenChangesNothing)
{
    struct Case {
        const char* button;
        QString answer;
    };
    const Case cases[] = {
        {"cmdCreateandeditnew", QString()},
        {"cmdCreateandeditnew", QStringLiteral("   ")},
        {"cmdCreateandeditnew", QString::fromUtf16(u"\0 \0", 3)},
        {"cmdDeletebendtype", QString()},
        {"cmdDeletebendtype", QStringLiteral("   ")},
    };
    start({QStringLiteral("A1"), QStringLiteral("H51")});
    pick(QStringLiteral("A1"));
    const BendTypeLibrary before = window->library();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " answer '" + c.answer.toStdString() + "'");
        t.dialogs.shown.clear();
        t.dialogs.type(c.answer);
        click(c.button);
        ASSERT_EQ(t.dialogs.shown.size(), 1u) << boxes().join(u'\n').toStdString();
        EXPECT_EQ(t.dialogs.shown[0].kind, ScriptedDialogs::Shown::Input);
        EXPECT_TRUE(window->library() == before);
        EXPECT_EQ(window->CurrentBendType(), QStringLiteral("A1"));
        EXPECT_EQ(QApplication::focusWidget(), grid());
    }
}

TEST_F(CreateDelete, CreatingTrimsUpperCasesAndCutsTheCodeThenEditsIt)
{
    start({QStringLiteral("A1"), QStringLiteral("H5")});
    const QByteArray fileBefore = libraryFile();
    create(QStringLiteral("  h51x  "));

    ASSERT_FALSE(t.dialogs.shown.empty());
    EXPECT_EQ(t.dialogs.shown[0].text, QStringLiteral("Enter the Bend Type, example: H51"));
    EXPECT_EQ(t.dialogs.shown[0].title, QStringLiteral("Create New Bend Type"));
    EXPECT_EQ(t.dialogs.shown[0].defaultText, QString());
    EXPECT_EQ(t.dialogs.shown.size(), 1u) << "no other box: " << boxes().join(u'\n').toStdString();

    // H5 is not H51: the library grows by an all-zero record that gets the code only.
    EXPECT_EQ(codes(), (QStringList{QStringLiteral("A1 "), QStringLiteral("H5 "), QStringLiteral("H51")}));
    BendTypeRecord expected;
    expected.setTypeName(QStringLiteral("H51"));
    EXPECT_TRUE(window->library()[3] == expected);
    EXPECT_EQ(window->CurrentBendType(), QStringLiteral("H51"));
    EXPECT_EQ(label2(), QStringLiteral("Currently Editing Custom Bend Type: H51"));
    EXPECT_TRUE(listed().contains(QStringLiteral("H51")));
    EXPECT_EQ(QApplication::focusWidget(), grid());

    // Edits go to the new record; the file changes only at the next save.
    typeInto(2, QStringLiteral("bcd"));
    EXPECT_EQ(TrimAll(window->library()[3].dimLetters()), QStringLiteral("BCD"));
    EXPECT_EQ(libraryFile(), fileBefore);
    pick(QStringLiteral("A1"));
    BendTypeLibrary onDisk;
    ASSERT_TRUE(LoadBendTypeLibrary(onDisk, kLibraryPath, t.settings(), t.clock));
    ASSERT_EQ(onDisk.count(), 3);
    EXPECT_EQ(onDisk[3].typeName(), QStringLiteral("H51"));
    EXPECT_EQ(TrimAll(onDisk[3].dimLetters()), QStringLiteral("BCD"));
}

TEST_F(CreateDelete, CreatingTheCurrentOrAHeldCodeIsRefused)
{
    start({QStringLiteral("A1"), QStringLiteral("T3 "), QStringLiteral("h51")});
    pick(QStringLiteral("A1"));
    const BendTypeLibrary before = window->library();
    struct Case {
        QString answer;
        QString box;
    };
    const Case cases[] = {
        {QStringLiteral("a1"), QStringLiteral("Bend Type File|A1 is the current Bend Type file!")},
        {QStringLiteral("H51"), QStringLiteral("Create Bend Type|H51 -- This Bend Type already exists!")},
        // Held already: refused before the built-in question.
        {QStringLiteral("t3"), QStringLiteral("Create Bend Type|T3 -- This Bend Type already exists!")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.toStdString());
        t.dialogs.shown.clear();
        create(c.answer);
        ASSERT_EQ(t.dialogs.shown.size(), 2u);
        EXPECT_EQ(boxes()[1], c.box);
        EXPECT_EQ(t.dialogs.shown[1].buttons, DialogButtons::Ok);
        EXPECT_TRUE(window->library() == before);
        EXPECT_EQ(window->CurrentBendType(), QStringLiteral("A1"));
        EXPECT_EQ(QApplication::focusWidget(), grid());
    }
    EXPECT_TRUE(t.sound.played.isEmpty());
}

TEST_F(CreateDelete, BuiltInCodesAskBeforeTheyAreRedefined)
{
    start({QStringLiteral("A1")});
    const QString crlf = QStringLiteral("\r\n");
    for (const QString& code : {QStringLiteral("T3"), QStringLiteral("12"), QStringLiteral("07"), QStringLiteral("RL"),
             QStringLiteral("3A")}) {
        SCOPED_TRACE(code.toStdString());
        const BendTypeLibrary before = window->library();
        t.dialogs.shown.clear();
        t.dialogs.answer(DialogAnswer::No);
        create(code.toLower());
        ASSERT_GE(t.dialogs.shown.size(), 2u);
        const auto& question = t.dialogs.shown[1];
        EXPECT_EQ(question.text,
            code + QStringLiteral(" -- This Bend Type is a built-in KORDEX bend type.") + crlf
                + QStringLiteral("You can redefine this bend type; it will be used in place of the built-in type.")
                + crlf + crlf + QStringLiteral("Redefine this bend type?"));
        EXPECT_EQ(question.title, QStringLiteral("Create Bend Type - Matches Built-in Bend Type ") + code);
        EXPECT_EQ(question.buttons, DialogButtons::YesNo);
        EXPECT_EQ(question.defaultAnswer, DialogAnswer::No);
        EXPECT_TRUE(window->library() == before);
        EXPECT_NE(window->CurrentBendType(), code);

        t.dialogs.shown.clear();
        t.dialogs.answer(DialogAnswer::Yes);
        create(code);
        EXPECT_EQ(TrimAll(window->library().last().typeName()), code);
        EXPECT_EQ(window->library().count(), before.count() + 1);
        EXPECT_EQ(window->CurrentBendType(), code);
    }
    EXPECT_TRUE(t.dialogs.allAnswered());
}

TEST_F(CreateDelete, CodesThatAreNotBuiltInAreCreatedWithoutAQuestion)
{
    start({QStringLiteral("A1")});
    for (const QString& code : {QStringLiteral("28"), QStringLiteral("38"), QStringLiteral("50"), QStringLiteral("039"),
             QStringLiteral("T3X"), QStringLiteral("1E5")}) {
        SCOPED_TRACE(code.toStdString());
        t.dialogs.shown.clear();
        create(code);
        EXPECT_EQ(t.dialogs.shown.size(), 1u) << boxes().join(u'\n').toStdString();
        EXPECT_EQ(TrimAll(window->library().last().typeName()), code);
        EXPECT_EQ(window->CurrentBendType(), code);
    }
    EXPECT_EQ(window->library().count(), 7);
}

TEST_F(CreateDelete, ABlankLastRecordIsReusedAsItStands)
{
    // A new library: one empty record.
    start({});
    create(QStringLiteral("H51"));
    ASSERT_EQ(window->library().count(), 1);
    EXPECT_EQ(window->library()[1].typeName(), QStringLiteral("H51"));
    EXPECT_EQ(listed(), QStringList{QStringLiteral("H51")});
    create(QStringLiteral("A1"));
    EXPECT_EQ(codes(), (QStringList{QStringLiteral("H51"), QStringLiteral("A1 ")}));
}

TEST_F(CreateDelete, ABlankLastRecordKeepsItsOtherFields)
{
    drives.writeFile(kParmsPath, SetupSheet());
    BendTypeLibrary library(2);
    library[1].setTypeName(QStringLiteral("A1"));
    library[2].setDimLetters(QStringLiteral("BCD"));
    QByteArray bytes(library.data(), library.byteSize());
    drives.writeFile(kLibraryPath, bytes);
    startWithFiles();
    create(QStringLiteral("H51"));
    ASSERT_EQ(window->library().count(), 2);
    EXPECT_EQ(window->library()[2].typeName(), QStringLiteral("H51"));
    EXPECT_EQ(TrimAll(window->library()[2].dimLetters()), QStringLiteral("BCD"));
    EXPECT_EQ(grid()->text(2, 2), QStringLiteral("BCD"));
}

TEST_F(CreateDelete, DeletingShiftsTheRecordsAfterIt)
{
    drives.writeFile(kParmsPath, SetupSheet());
    BendTypeLibrary library(3);
    const QStringList names{QStringLiteral("A1"), QStringLiteral("B2"), QStringLiteral("C3")};
    for (int i = 1; i <= 3; ++i) {
        library[i].setTypeName(names[i - 1]);
        library[i].setLengthFormula(names[i - 1] + QStringLiteral("+1"));
    }
    drives.writeFile(kLibraryPath, QByteArray(library.data(), library.byteSize()));
    startWithFiles();
    pick(QStringLiteral("A1"));
    const QByteArray fileBefore = libraryFile();
    t.dialogs.shown.clear();

    remove(QStringLiteral("  b2  "));
    ASSERT_EQ(window->library().count(), 2);
    EXPECT_TRUE(window->library()[1] == library[1]);
    EXPECT_TRUE(window->library()[2] == library[3]);
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("A1 "), QStringLiteral("C3 ")}));
    ASSERT_EQ(t.dialogs.shown.size(), 2u);
    EXPECT_EQ(t.dialogs.shown[0].text, QStringLiteral("Enter the Bend Type to Delete, example: H51"));
    EXPECT_EQ(t.dialogs.shown[0].title, QStringLiteral("Delete a Bend Type"));
    EXPECT_EQ(boxes()[1], QStringLiteral("Delete Bend Type|Bend Type B2 Has been Deleted"));
    EXPECT_EQ(QApplication::focusWidget(), grid());
    EXPECT_EQ(libraryFile(), fileBefore);
    EXPECT_TRUE(t.sound.played.isEmpty());
}

TEST_F(CreateDelete, DeletingTheOnlyBendTypeLeavesOneEmptyRecord)
{
    start({QStringLiteral("H51")});
    pick(QStringLiteral("H51"));
    remove(QStringLiteral("h51"));
    ASSERT_EQ(window->library().count(), 1);
    EXPECT_TRUE(window->library()[1].isAllZero());
    EXPECT_EQ(listed(), QStringList{QStringLiteral("   ")});
}

TEST_F(CreateDelete, DeletingACodeNotHeldRemovesNothingButSaysSo)
{
    start({QStringLiteral("A1"), QStringLiteral("H51")});
    pick(QStringLiteral("A1"));
    const BendTypeLibrary before = window->library();
    t.dialogs.shown.clear();
    remove(QStringLiteral("zz"));
    EXPECT_TRUE(window->library() == before);
    ASSERT_EQ(t.dialogs.shown.size(), 2u);
    EXPECT_EQ(boxes()[1], QStringLiteral("Delete Bend Type|Bend Type ZZ was not found; nothing was deleted"));
    EXPECT_TRUE(t.sound.played.empty());
}

// A code with a NUL inside it is named in full: a NUL would end the text of a box or label there.
TEST_F(CreateDelete, CodesHoldingANulAreShownWithABlank)
{
    const QString stored = QStringLiteral("K") + QChar(u'\0') + QStringLiteral("9");
    start({stored, QStringLiteral("H51")});
    pick(QStringLiteral("K 9"));
    ASSERT_EQ(t.dialogs.shown.size(), 1u);
    EXPECT_EQ(boxes()[0], QStringLiteral("Bend Type File|Now you can Edit Bend Type File: K 9"));
    EXPECT_EQ(label2(), QStringLiteral("Currently Editing Custom Bend Type: K 9"));
    EXPECT_EQ(window->CurrentBendType(), stored);
    EXPECT_EQ(window->library()[1].typeName(), stored);

    t.dialogs.shown.clear();
    pick(QStringLiteral("K 9"));
    ASSERT_EQ(t.dialogs.shown.size(), 1u);
    EXPECT_EQ(boxes()[0], QStringLiteral("Bend Type File|K 9 is the current Bend Type file!"));
}

TEST_F(CreateDelete, DeletingTheBendTypeBeingEditedLeavesItOnScreenOnly)
{
    start({QStringLiteral("A1"), QStringLiteral("H51")});
    pick(QStringLiteral("H51"));
    typeInto(2, QStringLiteral("bcd"));
    remove(QStringLiteral("H51"));
    EXPECT_EQ(codes(), QStringList{QStringLiteral("A1 ")});
    EXPECT_EQ(window->CurrentBendType(), QStringLiteral("H51"));
    EXPECT_EQ(label2(), QStringLiteral("Currently Editing Custom Bend Type: H51"));
    EXPECT_EQ(grid()->text(2, 2), QStringLiteral("BCD"));

    // Later edits find no record to go to.
    const BendTypeLibrary before = window->library();
    typeInto(3, QStringLiteral("a+b"));
    EXPECT_TRUE(window->library() == before);

    t.dialogs.shown.clear();
    create(QStringLiteral("h51"));
    ASSERT_EQ(t.dialogs.shown.size(), 2u);
    EXPECT_EQ(boxes()[1], QStringLiteral("Bend Type File|H51 is the current Bend Type file!"));
    EXPECT_TRUE(window->library() == before);
}

TEST_F(CreateDelete, WithNoBendTypeChosenTheGridSendsTheUserToTheList)
{
    start({QStringLiteral("A1")});
    create(QString());
    ASSERT_EQ(t.dialogs.shown.size(), 2u);
    EXPECT_EQ(t.dialogs.shown[1].title, QStringLiteral("Please Choose a Bend Type"));
    EXPECT_EQ(QApplication::focusWidget(), list());
}

} // namespace
