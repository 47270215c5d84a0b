#pragma once

#include "PageView.h"

#include <array>

namespace skyfold::ui
{
struct StatusState;

// Sizes of the level meters in one view.
struct MeterGeometry
{
    float width;       // input and bed meters; aux meters are 4 narrower
    float inputGap;    // between the two input meters
    float outputPitch; // between bed meter left edges
    float bottom;
    float top = 160.0f;

    float height() const { return bottom - top; }
};

MeterGeometry meterGeometry(bool expanded);

// One meter as drawn: its frame, the level it shows, the bar colour and an optional caption.
struct Meter
{
    juce::Rectangle<float> frame;
    float levelDb = -200.0f;
    juce::Colour bar;
    const char* label = nullptr; // the bed channel's name under bed meters
};

// Input pair, up to twelve bed meters and the three aux meters (Direct, Ambience, LFE).
struct MeterBank
{
    static constexpr int maxMeters = 2 + 12 + 3;
    std::array<Meter, maxMeters> meters;
    int count = 0;

    const Meter* begin() const { return meters.data(); }
    const Meter* end() const { return meters.data() + count; }
};

MeterBank meterBank(const StatusState&, const PageView&);

// Left edge of the aux meter block, which ends at the content column's right edge.
float auxMetersLeft(const PageView&);

// The bar inside a meter's frame: linear in dB from -60 (empty) to 0 (full).
juce::Rectangle<float> meterBar(juce::Rectangle<float> frame, float levelDb);

void paintMeters(juce::Graphics&, const MeterBank&, const PageView&);
} // namespace skyfold::ui
