#include "qc/FiniteOutput.h"

#include "system/Failure.h"

namespace skyfold::render
{

void requireFiniteOutput(const QcMeter& meter)
{
    const auto channel = meter.nonFiniteOutput();
    if (channel.isNotEmpty())
        failFile("the render produced a sample that is not a number or infinite in " + channel +
                 "; no file was written");
}

} // namespace skyfold::render
