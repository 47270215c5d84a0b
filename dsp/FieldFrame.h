#pragma once

namespace qmsk
{

// Per-block analysis results of the engine, written on the audio thread only.
struct FieldFrame
{
};

} // namespace qmsk
