#include "PeakingSection.h"

#include <gtest/gtest.h>

namespace
{
using skyfold::dsp::PeakingSection;

// Cleared copies of the two sections answer an impulse alike, sample for sample: a stale
// coefficient shows in the first few samples.
void expectSameCoefficients(PeakingSection a, PeakingSection b)
{
    a.reset();
    b.reset();
    for (int n = 0; n < 64; ++n)
    {
        const double x = n == 0 ? 1.0 : 0.0;
        ASSERT_EQ(a.process(x), b.process(x)) << "sample " << n;
    }
}

// The engine sets its peaks on every block and a section skips the peak it holds: a changed
// setting or rate, or a preparation back to the identity, must never leave old coefficients.
TEST(PeakingSection, SettingAPeakAgainGivesWhatAFreshSectionGives)
{
    struct Step
    {
        double prepareAt; // 0: no preparation before this peak
        double rate;
        double frequency;
        double q;
        double gainDb;
    };
    const Step steps[] = {
        {48000.0, 48000.0, 7750.0, 1.9, 2.0},  {0.0, 48000.0, 7750.0, 1.9, 2.0},
        {0.0, 48000.0, 7750.0, 1.9, -3.0},     {0.0, 48000.0, 7750.0, 0.7, -3.0},
        {0.0, 48000.0, 1000.0, 0.7, -3.0},     {48000.0, 48000.0, 1000.0, 0.7, -3.0},
        {44100.0, 44100.0, 1000.0, 0.7, -3.0},
    };
    PeakingSection reused;
    for (const Step& step : steps)
    {
        SCOPED_TRACE(testing::Message()
                     << step.prepareAt << " " << step.rate << " Hz, " << step.frequency << " Hz, q "
                     << step.q << ", " << step.gainDb << " dB");
        if (step.prepareAt > 0.0)
            reused.prepare(step.prepareAt);
        reused.setPeak(step.frequency, step.q, step.gainDb);
        PeakingSection fresh;
        fresh.prepare(step.rate);
        fresh.setPeak(step.frequency, step.q, step.gainDb);
        expectSameCoefficients(reused, fresh);
    }

    // Prepared again, the section is the identity until a peak is set.
    PeakingSection identity;
    identity.prepare(48000.0);
    reused.prepare(48000.0);
    expectSameCoefficients(reused, identity);
}
} // namespace
