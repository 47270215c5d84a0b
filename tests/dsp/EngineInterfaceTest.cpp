#include "UpmixEngine.h"

#include <gtest/gtest.h>

TEST(UpmixEngineInterface, PrepareReplacesNonPositiveRateWith48k)
{
    skyfold::dsp::UpmixEngine engine;
    EXPECT_FALSE(engine.isPrepared());
    engine.prepare(0.0, skyfold::dsp::EngineSettings{});
    EXPECT_TRUE(engine.isPrepared());
    EXPECT_EQ(engine.getSampleRate(), 48000.0);
    engine.prepare(44100.0, skyfold::dsp::EngineSettings{});
    EXPECT_EQ(engine.getSampleRate(), 44100.0);
}
