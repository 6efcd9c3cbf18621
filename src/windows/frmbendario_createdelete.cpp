// Creating and deleting bend types.
#include "editor/librarycommands.h"
#include "state/program.h"
#include "util/text.h"
#include "windows/frmbendario.h"

void frmBendario::cmdCreateandeditnew_Click()
{
    const QString code = LibraryCommands::NormalisedCode(m_program.dialogs.input(
        QStringLiteral("Enter the Bend Type, example: H51"), QStringLiteral("Create New Bend Type"), QString()));
    if (code.isEmpty()) {
        focusGrid();
        return;
    }
    const QString shown = NulsAsBlanks(code);
    const LibraryEditSession::NewCode check = m_session.checkNewCode(code);
    if (check == LibraryEditSession::NewCode::Current) {
        m_program.dialogs.message(
            shown + QStringLiteral(" is the current Bend Type file!"), QStringLiteral("Bend Type File"));
        focusGrid();
        return;
    }
    if (check == LibraryEditSession::NewCode::Exists) {
        m_program.dialogs.message(
            shown + QStringLiteral(" -- This Bend Type already exists!"), QStringLiteral("Create Bend Type"));
        focusGrid();
        return;
    }
    if (check == LibraryEditSession::NewCode::BuiltIn) {
        const DialogAnswer answer = m_program.dialogs.message(shown
                + QStringLiteral(" -- This Bend Type is a built-in KORDEX bend type.") + kCrLf
                + QStringLiteral("You can redefine this bend type; it will be used in place of the built-in type.")
                + kCrLf + kCrLf + QStringLiteral("Redefine this bend type?"),
            QStringLiteral("Create Bend Type - Matches Built-in Bend Type ") + shown, DialogButtons::YesNo,
            DialogIcon::None, DialogAnswer::No);
        if (answer != DialogAnswer::Yes) {
            focusGrid();
            return;
        }
    }
    m_session.create(code);
    btlistregenerate();
    newfile();
    focusGrid();
}

void frmBendario::cmdDeletebendtype_Click()
{
    const QString code = LibraryCommands::NormalisedCode(
        m_program.dialogs.input(QStringLiteral("Enter the Bend Type to Delete, example: H51"),
            QStringLiteral("Delete a Bend Type"), QString()));
    if (code.isEmpty()) {
        focusGrid();
        return;
    }
    const bool found = m_session.remove(code);
    btlistregenerate();
    // Saying "deleted" for a mistyped code would pass a typo off as done.
    const QString shown = NulsAsBlanks(code);
    m_program.dialogs.message(found
            ? QStringLiteral("Bend Type ") + shown + QStringLiteral(" Has been Deleted")
            : QStringLiteral("Bend Type ") + shown + QStringLiteral(" was not found; nothing was deleted"),
        QStringLiteral("Delete Bend Type"));
    focusGrid();
}
