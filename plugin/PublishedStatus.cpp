#include "PublishedStatus.h"

namespace skyfold::plugin
{

void copyPublished(const PublishedFrame& p, ui::StatusState& s)
{
    p.frame.read(s.frame);
    s.directBusActive = p.directBusActive.load(std::memory_order_relaxed);
    s.ambienceBusActive = p.ambienceBusActive.load(std::memory_order_relaxed);
    s.lfeBusActive = p.lfeBusActive.load(std::memory_order_relaxed);
    s.hostSampleRate = p.hostSampleRate.load(std::memory_order_relaxed);
    p.bedSpeakers.read(s.bedSpeakers);
}

} // namespace skyfold::plugin
