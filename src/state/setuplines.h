#pragma once

#include <QString>

#include <array>

// The suite's setup sheet: lines 1 to 800, each exactly 100 characters. Columns 1 to 40 hold a prompt for
// whoever edits the file; the value starts at column 41.
class SetupLines {
public:
    static constexpr int Count = 800;
    static constexpr int Width = 100;
    static constexpr int PromptWidth = 40;
    static constexpr int ValueColumn = 41;

    // 800 lines of blanks.
    SetupLines();

    // Line k (1 to 800); any other k gives an empty text.
    QString line(int k) const;
    // The text from column 41 to the end, untrimmed.
    QString value(int k) const;
    // Replaces line k, padded with blanks or cut to 100 characters.
    void setLine(int k, const QString& text);
    // Writes text over line k from `column` (1-based) on, as far as the line reaches; the rest stays.
    void overwrite(int k, int column, const QString& text);

    bool operator==(const SetupLines&) const = default;

private:
    std::array<QString, Count> m_lines;
};
