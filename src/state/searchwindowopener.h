#pragma once

struct Program;

// Shows the search window for `program.searchRequest` and returns once it has closed, with
// `program.searchResult` set. The core asks through this so that it never touches a widget.
class SearchWindowOpener {
public:
    virtual ~SearchWindowOpener() = default;
    virtual void open(Program& program) = 0;
};
