#pragma once

#include <QString>

// What the caller of the search window asks for, and what the window leaves when it closes.
struct SearchRequest {
    QString Caption;
    QString Criteria;
    QString Drive;
    QString Folder;
};

struct SearchResult {
    QString SearchResult;
    QString SearchResultFile;
};
