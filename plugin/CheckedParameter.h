#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <utility>

namespace skyfold::plugin
{

// The framework stores whatever normalised value it is handed, and a host, an automation lane
// or a damaged session can hand it anything. This parameter stays on a legal value: a write
// that is not a number is undone, so the previous value stays, and any other write is held to
// the 0 … 1 travel. (A choice rounds a NaN to its first item before this can see it; that is
// legal too.) `Changed` is the type the base reports its changes in.
template <typename Base, typename Changed> class CheckedParameter final : public Base
{
public:
    template <typename... Args>
    explicit CheckedParameter(Args&&... args)
        : Base(std::forward<Args>(args)...), legal(asParameter().getValue())
    {
    }

private:
    // Runs inside the framework's own setValue, on whichever thread wrote the value: no
    // allocation and no lock, only atomics.
    void valueChanged(Changed) override
    {
        const float written = asParameter().getValue();
        if (written >= 0.0f && written <= 1.0f)
        {
            legal.store(written, std::memory_order_relaxed);
            return;
        }
        asParameter().setValue(std::isnan(written) ? legal.load(std::memory_order_relaxed)
                                                   : std::clamp(written, 0.0f, 1.0f));
    }

    // The base keeps its getValue and setValue private; the public interface reaches them.
    juce::AudioProcessorParameter& asParameter() noexcept { return *this; }

    std::atomic<float> legal;
};

using CheckedFloat = CheckedParameter<juce::AudioParameterFloat, float>;
using CheckedChoice = CheckedParameter<juce::AudioParameterChoice, int>;
using CheckedBool = CheckedParameter<juce::AudioParameterBool, bool>;

} // namespace skyfold::plugin
