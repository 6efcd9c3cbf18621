#pragma once

// The hourglass, as the core sees it; the program sets Qt's override cursor.
class MousePointer {
public:
    virtual ~MousePointer() = default;
    virtual void setBusy(bool busy) = 0;
};

class NoMousePointer : public MousePointer {
public:
    void setBusy(bool) override { }
};
