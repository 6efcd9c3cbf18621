#pragma once

#include "print/fileviewerlayout.h"
#include "state/fileviewersettings.h"
#include "util/soundcue.h"

#include <QDialog>

class ModalRunner;
class QPushButton;
class SoundPlayer;
class SpreadGrid;
class UserDialogs;
struct Program;

// Shows a text file read-only, one line a grid row, in a fixed-pitch font. The caller hands in the viewer
// settings, which the window reads with their file at once, then shows it; each use takes a new window.
class frmViewfilebig : public QDialog {
    Q_OBJECT
public:
    // The message boxes and the alert cue tell the user of a file that cannot be shown.
    frmViewfilebig(UserDialogs& dialogs, SoundPlayer& sound, const CueFiles& cues, QWidget* parent = nullptr);

    // Lays the window out for the settings and fills it from their file.
    void setSettings(const FileViewerSettings& settings);

    void cmdExit_Click();
    void zgrid_Click();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Form_Load();
    void Form_Activate();
    // Lays the grid out for the client area as it now is.
    FileViewerGridLayout fitGrid();

    UserDialogs& m_dialogs;
    SoundPlayer& m_sound;
    CueFiles m_cues;
    FileViewerSettings m_settings;
    int m_rows = 0;
    bool m_laidOut = false;

    SpreadGrid* zgrid;
    QPushButton* cmdExit;
};

// Shows a new viewer for the program's viewer settings through `modal` and returns when the user has
// closed it.
void ShowFileViewer(Program& program, ModalRunner& modal, QWidget* parent = nullptr);
