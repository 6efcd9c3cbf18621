// The formula findings the editor shows: the cells of the bend type shown are marked from its stored
// record, when it is shown and after each edit, and the list marks the bend types that hold errors,
// checked on a thread of its own. Nothing is refused and no box is shown because of a finding.
#include "editor/recordfindings.h"
#include "util/text.h"
#include "widgets/spreadgrid.h"
#include "windows/frmbendario.h"

#include <QEvent>
#include <QMap>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

// Checks the library's records on a thread of its own, a chunk at a time, and hands the codes of those
// with errors back on the owner's thread. Each chunk is copied on the owner's thread just before it is
// checked, so that no more than a chunk is held twice and no copy stops the window for long; a grid edit
// meanwhile is the shown bend type's, whose mark the owner keeps itself. A new request starts again from
// the first record, and what the older one found is dropped.
class ListFindingsCheck : public QObject {
public:
    using Apply = std::function<void(std::vector<TypeNameKey>)>;

    // Nothing is checked before the window has first painted itself: start-up is not slowed.
    ListFindingsCheck(QWidget* window, const BendTypeLibrary& library, Apply apply)
        : QObject(window)
        , m_window(window)
        , m_library(library)
        , m_apply(std::move(apply))
    {
        m_pool.setMaxThreadCount(1);
        m_pool.setThreadPriority(QThread::LowPriority);
        window->installEventFilter(this);
    }

    ~ListFindingsCheck() override { m_pool.waitForDone(); }

    void request()
    {
        if (!m_painted) {
            m_waiting = true;
            return;
        }
        ++m_generation;
        m_next = 1;
        m_found.clear();
        if (!m_busy)
            checkNext();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && event->type() == QEvent::Paint && !m_painted) {
            m_painted = true;
            m_window->removeEventFilter(this);
            // Once the paint in hand and the rest of its update are done.
            QTimer::singleShot(0, this, [this] {
                if (std::exchange(m_waiting, false))
                    request();
            });
        }
        return false;
    }

private:
    static constexpr int kChunkRecords = 4096;

    void checkNext()
    {
        if (m_next > m_library.count()) {
            m_apply(std::exchange(m_found, {}));
            return;
        }
        const int count = std::min(kChunkRecords, m_library.count() - m_next + 1);
        QByteArray chunk(m_library.data() + static_cast<qsizetype>(m_next - 1) * BendTypeRecord::kSize,
            static_cast<qsizetype>(count) * BendTypeRecord::kSize);
        m_next += count;
        m_busy = true;
        const quint64 generation = m_generation;
        m_pool.start([this, chunk = std::move(chunk), generation] {
            std::vector<TypeNameKey> keys;
            for (qsizetype at = 0; at < chunk.size(); at += BendTypeRecord::kSize) {
                const BendTypeRecord record = BendTypeRecord::fromBytes(chunk.constData() + at);
                if (HasError(CheckRecordFormulas(record)))
                    keys.push_back(record.typeNameKey());
            }
            QMetaObject::invokeMethod(
                this, [this, generation, keys = std::move(keys)]() mutable { checked(generation, std::move(keys)); },
                Qt::QueuedConnection);
        });
    }

    void checked(quint64 generation, std::vector<TypeNameKey> keys)
    {
        m_busy = false;
        if (generation == m_generation)
            m_found.insert(m_found.end(), keys.begin(), keys.end());
        checkNext();
    }

    QWidget* m_window;
    const BendTypeLibrary& m_library;
    Apply m_apply;
    bool m_painted = false;
    bool m_waiting = false;
    QThreadPool m_pool;
    quint64 m_generation = 0;
    int m_next = 1;
    bool m_busy = false;
    std::vector<TypeNameKey> m_found;
};

void frmBendario::showFindings()
{
    vaSpread1->clearCellMarks();
    if (IsBlank(m_session.currentBendType()))
        return;
    const QList<FormulaFinding> findings = m_session.currentFindings();
    QMap<int, QList<FormulaFinding>> byLine;
    for (const FormulaFinding& f : findings)
        byLine[f.line].append(f);
    for (auto it = byLine.cbegin(); it != byLine.cend(); ++it) {
        QStringList texts;
        bool error = false;
        for (const FormulaFinding& f : it.value()) {
            error = error || f.severity == FindingSeverity::Error;
            texts << QStringLiteral("Column %1: %2: %3").arg(f.column).arg(SeverityName(f.severity), f.message);
        }
        vaSpread1->setCellMark(
            2, it.key(), error ? SpreadGrid::CellMark::Error : SpreadGrid::CellMark::Warning, texts.join(u'\n'));
    }
    List1->setCodeHasErrors(m_session.currentBendType(), HasError(findings));
}

void frmBendario::checkListFindings()
{
    if (!m_listFindings) {
        m_listFindings = new ListFindingsCheck(this, m_session.library(), [this](std::vector<TypeNameKey> keys) {
            List1->setErrorCodes(std::move(keys));
            showFindings();
        });
    }
    m_listFindings->request();
}
