#include "cli/demo/ContactSheet.h"

#include <algorithm>
#include <cmath>

#include "cli/demo/BitmapFont.h"
#include "cli/image/SampleTraits.h"

namespace tessaroon::cli {

namespace {

constexpr host::Channels kBackground{255.0f, 38.0f, 38.0f, 42.0f};
constexpr host::Channels kLabel{255.0f, 235.0f, 235.0f, 235.0f};

constexpr int kLegendLine = kGlyphHeight + 4;

}  // namespace

int SheetLegendHeight(size_t lines) { return lines == 0 ? 0 : int(lines) * kLegendLine + kSheetMargin; }

float LongestVectorComponent(const host::HostWorld& w) {
    float m = 0.0f;
    for (int y = 0; y < w.height(); ++y) {
        for (int x = 0; x < w.width(); ++x) {
            const host::Channels c = w.get(x, y);
            if (std::isfinite(c.r)) m = std::max(m, std::fabs(c.r));
            if (std::isfinite(c.g)) m = std::max(m, std::fabs(c.g));
        }
    }
    return m / host::FullScale(w.format());
}

namespace {

void DrawPanel(host::HostWorld& sheet, const SheetPanel& panel, SheetPlace at) {
    const host::HostWorld& w = *panel.world;
    const SampleScale scale = TraitsOfWorld(w.format()).worldScale;
    const float longest = panel.view == PanelView::Vectors ? LongestVectorComponent(w) : 0.0f;
    const float half = 0.5f / std::max(longest, 1e-6f);
    for (int y = 0; y < w.height(); ++y) {
        for (int x = 0; x < w.width(); ++x) {
            const host::Channels c = w.get(x, y);
            float r = Rescale(c.r, scale, kFloatScale);
            float g = Rescale(c.g, scale, kFloatScale);
            float b = Rescale(c.b, scale, kFloatScale);
            if (panel.view == PanelView::Vectors) {
                r = 0.5f + r * half;
                g = 0.5f + g * half;
                b = 0.5f;
            }
            sheet.set(at.x + x, at.y + y, {255.0f, StoredByte(r), StoredByte(g), StoredByte(b)});
        }
    }
    DrawText(sheet, at.x, at.y - kSheetLabelBand + (kSheetLabelBand - kGlyphHeight * kSheetLabelScale) / 2,
             panel.label, kSheetLabelScale, kLabel);
}

}  // namespace

std::vector<SheetPlace> SheetLayout(const std::vector<SheetPanel>& panels) {
    std::vector<SheetPlace> places;
    int x = kSheetMargin;
    for (const SheetPanel& p : panels) {
        places.push_back({x, kSheetMargin + kSheetLabelBand});
        x += p.world->width() + kSheetMargin;
    }
    return places;
}

std::unique_ptr<host::HostWorld> BuildContactSheet(const std::vector<SheetPanel>& panels,
                                                   const std::vector<std::string>& legend) {
    const std::vector<SheetPlace> places = SheetLayout(panels);
    int width = kSheetMargin;
    int height = 0;
    for (const SheetPanel& p : panels) {
        width += p.world->width() + kSheetMargin;
        height = std::max(height, p.world->height());
    }
    const int panelsEnd = height + kSheetMargin + kSheetLabelBand;
    height += 2 * kSheetMargin + kSheetLabelBand;
    height += SheetLegendHeight(legend.size());
    auto sheet = std::make_unique<host::HostWorld>(width, height, PF_PixelFormat_ARGB32);
    sheet->fill(kBackground);
    for (size_t i = 0; i < panels.size(); ++i) DrawPanel(*sheet, panels[i], places[i]);
    for (size_t line = 0; line < legend.size(); ++line) {
        DrawText(*sheet, kSheetMargin, panelsEnd + kSheetMargin + int(line) * kLegendLine, legend[line], 1, kLabel);
    }
    return sheet;
}

}  // namespace tessaroon::cli
