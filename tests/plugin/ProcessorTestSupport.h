#pragma once

#include "MessagePump.h"
#include "PluginProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace skyfold::test
{

using Processor = skyfold::plugin::QuillmoorSkyfoldProcessor;

inline juce::RangedAudioParameter& parameter(Processor& processor, const char* id)
{
    auto* p = processor.parameters.getParameter(id);
    jassert(p != nullptr);
    return *p;
}

inline float plainValue(Processor& processor, const char* id)
{
    return processor.parameters.getRawParameterValue(id)->load();
}

// Sets a parameter the way a host or an attachment does, notifying every listener.
inline void setPlain(Processor& processor, const char* id, float plain)
{
    auto& p = parameter(processor, id);
    p.setValueNotifyingHost(p.convertTo0to1(plain));
}

inline juce::MemoryBlock saveState(Processor& processor)
{
    juce::MemoryBlock blob;
    processor.getStateInformation(blob);
    return blob;
}

inline void restoreState(Processor& processor, const juce::MemoryBlock& blob)
{
    processor.setStateInformation(blob.getData(), static_cast<int>(blob.getSize()));
}

// Every parameter's normalised value, in parameter order.
inline std::vector<float> normalisedValues(const Processor& processor)
{
    std::vector<float> values;
    for (const auto* p : processor.getParameters())
        values.push_back(p->getValue());
    return values;
}

// What the processor tells its host: each parameter change, with the thread it arrived on, and
// the gestures around them.
class HostRecorder : private juce::AudioProcessorListener
{
public:
    struct Change
    {
        juce::String id;
        bool onMessageThread;
    };

    explicit HostRecorder(Processor& p) : processor(p) { processor.addListener(this); }
    ~HostRecorder() override { processor.removeListener(this); }

    std::vector<Change> changes;
    int gestureBegins = 0;
    int gestureEnds = 0;

    std::vector<juce::String> changedIds() const
    {
        std::vector<juce::String> ids;
        for (const auto& change : changes)
            ids.push_back(change.id);
        return ids;
    }

    void clear()
    {
        changes.clear();
        gestureBegins = gestureEnds = 0;
    }

private:
    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float) override
    {
        const auto* p = dynamic_cast<juce::RangedAudioParameter*>(processor.getParameters()[index]);
        changes.push_back({p != nullptr ? p->paramID : juce::String(),
                           juce::MessageManager::getInstance()->isThisTheMessageThread()});
    }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int) override
    {
        ++gestureBegins;
    }
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int) override
    {
        ++gestureEnds;
    }

    Processor& processor;
};

} // namespace skyfold::test
