#pragma once

#include "programroutines.h"
#include "state/program.h"
#include "state/searchwindowopener.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <ostream>
#include <vector>

// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

// One sheet line as the suite writes it: a prompt padded to 40 columns, then the value.
inline QString SheetLine(const QString& prompt, const QString& value)
{
    return prompt.leftJustified(40, u' ') + value;
}

// A sheet of `count` lines (CR LF ended), the values given by line number, the other lines carrying a prompt.
inline QByteArray SheetText(int count, const std::map<int, QString>& values)
{
    QByteArray bytes;
    for (int k = 1; k <= count; ++k) {
        const auto it = values.find(k);
        const QString value = it == values.end() ? QString() : it->second;
        bytes += SheetLine(QStringLiteral("Line %1").arg(k), value).toLatin1() + "\r\n";
    }
    return bytes;
}

// Answers the search window with queued folders; records what was asked.
class ScriptedSearchWindow : public SearchWindowOpener {
public:
    void answer(const QString& folder) { m_answers.push_back(folder); }
    SearchResult open(const SearchRequest& request) override
    {
        requests.push_back(request);
        SearchResult result;
        if (!m_answers.empty()) {
            result.SearchResult = m_answers.front();
            m_answers.pop_front();
        }
        return result;
    }
    std::vector<SearchRequest> requests;

private:
    std::deque<QString> m_answers;
};

// For runs that must never show the search window.
class NoSearchWindow : public SearchWindowOpener {
public:
    SearchResult open(const SearchRequest&) override
    {
        ADD_FAILURE() << "the search window was shown";
        return {};
    }
};
