#pragma once

#include "state/searchrequest.h"

// Shows the search window for a request and returns once it has closed, with what the user left in it.
// The core asks through this so that it never touches a widget.
class SearchWindowOpener {
public:
    virtual ~SearchWindowOpener() = default;
    virtual SearchResult open(const SearchRequest& request) = 0;
};
