#include "UpmixEngine.h"

#include <gtest/gtest.h>

TEST(UpmixEngineInterface, PrepareReplacesNonPositiveRateWith48k)
{
    qmsk::UpmixEngine engine;
    EXPECT_FALSE(engine.prepared);
    engine.prepare(0.0);
    EXPECT_TRUE(engine.prepared);
    EXPECT_EQ(engine.sampleRate, 48000.0);
    engine.prepare(44100.0);
    EXPECT_EQ(engine.sampleRate, 44100.0);
}
