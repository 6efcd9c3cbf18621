#pragma once

class QDialog;

// Every modal window of the program is shown through one runner, so that tests can drive a window and
// close it without a blocking exec() of their own.
class ModalRunner {
public:
    virtual ~ModalRunner() = default;
    // Shows the dialog modally and returns when it is closed; the result is QDialog's.
    virtual int run(QDialog& dialog);
};
