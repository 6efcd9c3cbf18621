#pragma once

#include <QDialog>

class QPushButton;
class SpreadGrid;
struct Program;

// Shows a text file read-only, one line a grid row, in a fixed-pitch font. The caller sets the program's
// viewer settings first; the window reads them and the file when it is made, so each use takes a new one.
class frmViewfilebig : public QDialog {
    Q_OBJECT
public:
    explicit frmViewfilebig(Program& program, QWidget* parent = nullptr);

    void cmdExit_Click();
    void zgrid_Click();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Form_Load();
    void Form_Activate();
    void layOutGrid(int rows);

    Program& m_program;

    SpreadGrid* zgrid;
    QPushButton* cmdExit;
};

// Shows a new viewer for the program's viewer settings modally and returns when the user has closed it.
void ShowFileViewer(Program& program, QWidget* parent = nullptr);
