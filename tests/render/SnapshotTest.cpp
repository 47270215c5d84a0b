#include "RenderFixture.h"

#include "Colours.h"

namespace
{
class Snapshot : public skyfold::test::RenderFixture
{
protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        writeWav(file("in.wav"), programme(2), 32);
    }

    juce::StringArray renderWith(const juce::StringArray& snapshotArgs) const
    {
        juce::StringArray args{file("in.wav").getFullPathName(), "-o",
                               file("bed.wav").getFullPathName(), "-q"};
        args.addArray(snapshotArgs);
        return args;
    }
};

// Share of the pixels in a rectangle that have exactly the given colour.
float shareOf(const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    int matching = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            matching += image.getPixelAt(x, y) == colour ? 1 : 0;
    return static_cast<float>(matching) / static_cast<float>(area.getWidth() * area.getHeight());
}

TEST_F(Snapshot, WritesThePictureOfTheChosenViewAfterTheRender)
{
    struct Case
    {
        const char* view;
        juce::StringArray extra;
        int width, height;
    };
    const Case cases[] = {{"compact", {}, 980, 782}, {"detail", {"--detail"}, 1200, 1160}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.view);
        const auto png = file(juce::String(c.view) + ".png");
        auto args = renderWith({"--snapshot", png.getFullPathName()});
        args.addArray(c.extra);
        const auto result = run(args);
        ASSERT_EQ(result.exitCode, 0) << result.output;

        const auto image = juce::ImageFileFormat::loadFrom(png);
        ASSERT_TRUE(image.isValid());
        EXPECT_EQ(image.getWidth(), c.width);
        EXPECT_EQ(image.getHeight(), c.height);
        // The brand panel in its colour, and the input meters filled by the programme just
        // rendered: the picture shows the state after the render, not an empty editor.
        EXPECT_GT(shareOf(image, {20, 300, 180, 100}, skyfold::ui::Colours::upmix), 0.9f);
        EXPECT_GT(shareOf(image, {264, 230, 14, 30}, skyfold::ui::Colours::upmix), 0.9f);
    }
}

TEST_F(Snapshot, WithoutADisplayFailsWithOneLineAndWritesNothing)
{
    const auto result =
        run(renderWith({"--snapshot", file("view.png").getFullPathName()}), false, false);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.output.contains("--snapshot needs a display")) << result.output;
    EXPECT_EQ(result.output.trim().indexOfChar('\n'), -1) << result.output;
    EXPECT_FALSE(file("view.png").exists());
    EXPECT_FALSE(file("bed.wav").exists());
}
} // namespace
