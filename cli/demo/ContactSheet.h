// Labelled panels side by side on one 8-bit image: the demo's overview.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/HostWorld.h"

namespace tessaroon::cli {

enum class PanelView {
    Colour,   // red, green, blue clamped to [0, 1]
    Vectors,  // signed red and green around mid-grey, scaled to the panel's longest component
};

struct SheetPanel {
    std::string label;
    const host::HostWorld* world = nullptr;
    PanelView view = PanelView::Colour;
};

inline constexpr int kSheetMargin = 8;
inline constexpr int kSheetLabelScale = 2;
inline constexpr int kSheetLabelBand = 26;  // label height plus padding, above each panel

// Panel i's top-left corner on the sheet.
struct SheetPlace {
    int x = 0;
    int y = 0;
};
std::vector<SheetPlace> SheetLayout(const std::vector<SheetPanel>& panels);

// The panels side by side, each under its label, and below them the legend,
// a line of text each.
std::unique_ptr<host::HostWorld> BuildContactSheet(const std::vector<SheetPanel>& panels,
                                                   const std::vector<std::string>& legend = {});

// The height the legend adds below the panels.
int SheetLegendHeight(size_t lines);

// The largest red or green component of a vectors panel's world, in the
// world's own units: what full brightness stands for in that panel.
float LongestVectorComponent(const host::HostWorld& world);

}  // namespace tessaroon::cli
