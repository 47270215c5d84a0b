#include "cli/CommandLine.h"
#include "system/Failure.h"

#include <gtest/gtest.h>

namespace
{

using skyfold::render::Failure;
using skyfold::render::RenderRequest;

// A worker must render exactly what its batch asked for: every option a manifest line may carry
// goes over as JSON and comes back as the same request.
TEST(RequestHandOver, EveryOptionOfALineComesBackAsItWent)
{
    const auto base = juce::File::getSpecialLocation(juce::File::tempDirectory);
    const auto options = skyfold::render::parseCommandLine({"in put.wav",
                                                            "-o",
                                                            "bed.wav",
                                                            "--bed",
                                                            "5.1.2",
                                                            "--direct",
                                                            "d.wav",
                                                            "--ambience",
                                                            "a.wav",
                                                            "--lfe",
                                                            "l.wav",
                                                            "--bits",
                                                            "24",
                                                            "--block",
                                                            "300",
                                                            "--state",
                                                            "s.state",
                                                            "--preset",
                                                            "Wide Cinematic",
                                                            "--set",
                                                            "separation=70",
                                                            "--set",
                                                            "lowAnchor= on",
                                                            "--save-state",
                                                            "saved.state",
                                                            "--json",
                                                            "qc.json",
                                                            "--allow-truncated"},
                                                           base);
    const auto& sent = options.request;
    const auto json = skyfold::render::requestToJson(sent);
    const RenderRequest got = skyfold::render::requestFromJson(json);

    EXPECT_EQ(got.input, base.getChildFile("in put.wav")) << json;
    EXPECT_EQ(got.outputs, sent.outputs) << json;
    EXPECT_EQ(got.bed, sent.bed);
    EXPECT_EQ(got.bits, 24);
    EXPECT_EQ(got.blockSize, 300);
    EXPECT_TRUE(got.allowTruncated);
    EXPECT_EQ(got.settings.state, sent.settings.state);
    EXPECT_EQ(got.settings.preset, "Wide Cinematic");
    EXPECT_EQ(got.settings.parameters, sent.settings.parameters);
    EXPECT_FALSE(got.demo);
    EXPECT_FALSE(got.snapshotDetail);
}

// Standard input is outside input: a request that is not one is refused as a usage problem.
TEST(RequestHandOver, ARequestThatIsNotOneIsRefused)
{
    const std::pair<const char*, const char*> cases[] = {
        {"not JSON", "must be a JSON object"},
        {R"({"input": "/a.wav", "output": "/b.wav", "snapshot": "/c.png"})",
         "no member 'snapshot'"},
        {R"({"input": "/a.wav", "output": "/b.wav", "bits": 24})",
         "bits as something other than text"},
        {R"({"input": "/a.wav", "output": "/b.wav", "allow-truncated": "yes"})",
         "allow-truncated as something other than true"},
        {R"({"input": "/a.wav", "output": "/a.wav"})", "would overwrite the input"},
        {R"({"output": "/b.wav"})", "no input file given"},
    };
    for (const auto& [json, message] : cases)
    {
        SCOPED_TRACE(json);
        try
        {
            skyfold::render::requestFromJson(json);
            ADD_FAILURE() << "accepted";
        }
        catch (const Failure& failure)
        {
            EXPECT_EQ(failure.code, skyfold::render::ExitCode::usageProblem);
            EXPECT_TRUE(juce::String(failure.what()).contains(message)) << failure.what();
        }
    }
}

} // namespace
