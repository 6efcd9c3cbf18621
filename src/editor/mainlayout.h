#pragma once

// The main window's design places, in twips, and the layout of its lower part from the window's height.
namespace MainLayout {

inline constexpr double kGridTop = 2520;
inline constexpr double kText1Height = 1215;

struct Lower {
    double gridHeight;
    double text1Top;
    double label3Top;
};

// The window's top is 0: the grid fills what the help text and the space below it leave.
constexpr Lower lowerLayout(double windowHeight, double text1Height = kText1Height)
{
    const double gridHeight = windowHeight - kGridTop - text1Height - 2160;
    const double text1Top = kGridTop + gridHeight + 360;
    return {gridHeight, text1Top, text1Top + text1Height + 360};
}

} // namespace MainLayout
