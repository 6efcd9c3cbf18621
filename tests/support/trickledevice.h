#pragma once

#include <QByteArray>
#include <QIODevice>

#include <algorithm>

// A pipe-like device: sequential, no size known ahead, and at most `step` bytes a read, so that line ends
// and records fall across reads as they do on a FIFO or a slow share.
class TrickleDevice : public QIODevice {
public:
    TrickleDevice(QByteArray bytes, qint64 step)
        : m_bytes(std::move(bytes))
        , m_step(std::max<qint64>(step, 1))
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 n = std::min({maxSize, m_step, static_cast<qint64>(m_bytes.size()) - m_pos});
        if (n <= 0)
            return 0;
        std::copy_n(m_bytes.constData() + m_pos, n, data);
        m_pos += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_step;
    qint64 m_pos = 0;
};
