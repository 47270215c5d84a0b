#include "Conformance.h"
#include "PluginProcessor.h"

namespace
{

using skyfold::test::Conformance;
using skyfold::test::PluginUnderTest;

INSTANTIATE_TEST_SUITE_P(
    Processor, Conformance,
    ::testing::Values(PluginUnderTest{
        "Processor", [] { return std::make_unique<skyfold::plugin::QuillmoorSkyfoldProcessor>(); },
        true, skyfold::plugin::QuillmoorSkyfoldProcessor::tailSeconds}),
    [](const auto& test) { return std::string(test.param.name); });

} // namespace
