#pragma once

#include "PageView.h"

#include <array>

namespace skyfold::ui
{
struct StatusState;

// Everything the downmix QC panel draws that depends on the status, so the choices of text and
// colour can be checked without reading pixels.
struct QcVerdict
{
    juce::Colour fill;
    juce::Colour textColour;
    juce::String verdict; // "IN RANGE", "CHECK" or "NO SIGNAL"
    float verdictSize = 14.0f;
    float verdictTop = 90.0f;
};

struct QcTile
{
    const char* label;
    juce::String value;
    juce::String note;
    juce::Colour valueColour;
};

struct QcContent
{
    QcVerdict verdict;
    std::array<QcTile, 6> tiles;
    juce::String statusLine; // empty when no condition applies
};

QcContent qcContent(const StatusState&, juce::Colour accent);

// Tile geometry: six tiles with gaps of 6 fill the column from x 416 to its right edge.
float qcTileWidth(const PageView&);
float qcTileX(const PageView&, int index);
float qcTileValueSize(const PageView&);
// Labels keep 11.5 px where the tiles are wide enough and step down by 0.5 px until the widest
// fits, so a narrow view never cuts a label short.
float qcTileLabelSize(const PageView&);

// The verdict box, the six tiles and the status line, in y 73 to 141.
void paintQc(juce::Graphics&, const StatusState&, const PageView&);
} // namespace skyfold::ui
