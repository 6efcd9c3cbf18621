#pragma once

#include "widgets/modalrunner.h"

#include <QDialog>

#include <deque>
#include <functional>

// Each run shows the dialog, hands it to the next script in the queue and closes it if the script left
// it open. A run with no script left rejects the dialog at once. Scripts may open further windows, which
// take the scripts after theirs.
class ScriptedModalRunner : public ModalRunner {
public:
    using Script = std::function<void(QDialog&)>;
    void push(Script script) { m_scripts.push_back(std::move(script)); }
    int run(QDialog& dialog) override
    {
        ++runs;
        dialog.setModal(true);
        dialog.show();
        if (!m_scripts.empty()) {
            Script script = std::move(m_scripts.front());
            m_scripts.pop_front();
            script(dialog);
        }
        if (dialog.isVisible())
            dialog.reject();
        return dialog.result();
    }
    bool empty() const { return m_scripts.empty(); }
    int runs = 0;

private:
    std::deque<Script> m_scripts;
};
