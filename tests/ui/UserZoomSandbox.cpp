#include "UserZoom.h"

#include <gtest/gtest.h>

// The editors these tests open read and write the remembered zoom: keep it in a file of the
// test run's own, not in the settings of whoever runs the tests.
namespace
{
class ZoomSandbox : public ::testing::Environment
{
public:
    void SetUp() override
    {
        zoom = std::make_unique<juce::SharedResourcePointer<skyfold::ui::UserZoom>>();
        (*zoom)->useFile(file.getFile());
        (*zoom)->setPercent(100);
    }
    void TearDown() override { zoom.reset(); }

private:
    juce::TemporaryFile file{".settings"};
    std::unique_ptr<juce::SharedResourcePointer<skyfold::ui::UserZoom>> zoom;
};

[[maybe_unused]] auto* const sandbox = ::testing::AddGlobalTestEnvironment(new ZoomSandbox);
} // namespace
