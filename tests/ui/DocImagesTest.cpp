#include "BrandPanel.h"
#include "Colours.h"
#include "Fonts.h"
#include "LookAndFeel.h"
#include "PaintProbe.h"
#include "UpmixProduct.h"

#include <gtest/gtest.h>

// Renders the pictures of the product's look for docs/: the brand panel and a row of knobs.
// They go to the build's picture folder; ./skyfold docs copies them into the source tree.
namespace
{
constexpr float kScale = 2.0f;

void writePng(const juce::Image& image, const char* name)
{
    const auto file = juce::File(SKYFOLD_PICTURES_DIR).getChildFile(name);
    ASSERT_TRUE(file.getParentDirectory().createDirectory());
    file.deleteFile();
    {
        juce::FileOutputStream out(file);
        ASSERT_TRUE(out.openedOk()) << file.getFullPathName();
        ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(image, out));
    }
    const auto back = juce::ImageFileFormat::loadFrom(file);
    EXPECT_EQ(back.getBounds(), image.getBounds()) << name;
}

TEST(DocImages, BrandPanel)
{
    skyfold::ui::BrandPanel panel(skyfold::ui::upmixProduct());
    panel.setSize(236, 782);
    panel.setCompact(true);
    writePng(probe::paint(
                 236, 782, [&](juce::Graphics& g) { panel.paint(g); }, kScale),
             "brand-panel.png");
}

TEST(DocImages, KnobRow)
{
    struct Knob
    {
        const char* caption;
        double percent;
        bool enabled;
    };
    const Knob knobs[] = {
        {"SEPARATION", 0.0, true},     {"DIRECT WIDTH", 25.0, true}, {"AMBIENCE", 50.0, true},
        {"HEIGHT / REAR", 75.0, true}, {"OUTPUT", 100.0, true},      {"GUARD", 60.0, false},
    };
    constexpr int knobWidth = 104, knobHeight = 84, captionHeight = 22, margin = 16;
    const int width = margin * 2 + knobWidth * static_cast<int>(std::size(knobs));
    const int height = margin * 2 + captionHeight + knobHeight;

    skyfold::ui::LookAndFeel look(skyfold::ui::Colours::upmix, skyfold::ui::Colours::cream);
    const auto image = probe::paint(
        width, height,
        [&](juce::Graphics& g)
        {
            g.fillAll(skyfold::ui::Colours::paper);
            for (size_t i = 0; i < std::size(knobs); ++i)
            {
                const int x = margin + knobWidth * static_cast<int>(i);
                g.setColour(skyfold::ui::Colours::mute);
                g.setFont(skyfold::ui::Fonts::get().grotesk(11.0f, true, 0.12f));
                g.drawText(knobs[i].caption, x, margin, knobWidth, captionHeight,
                           juce::Justification::centred, false);

                juce::Slider knob(juce::Slider::RotaryHorizontalVerticalDrag,
                                  juce::Slider::TextBoxBelow);
                knob.setLookAndFeel(&look);
                knob.setRotaryParameters(1.25f * juce::MathConstants<float>::pi,
                                         2.75f * juce::MathConstants<float>::pi, true);
                knob.setRange(0.0, 100.0, 1.0);
                knob.setTextValueSuffix(" %");
                knob.setValue(knobs[i].percent, juce::dontSendNotification);
                knob.setEnabled(knobs[i].enabled);
                knob.setBounds(0, 0, knobWidth, knobHeight);
                const juce::Graphics::ScopedSaveState state(g);
                g.setOrigin(x, margin + captionHeight);
                knob.paintEntireComponent(g, false);
                knob.setLookAndFeel(nullptr);
            }
        },
        kScale);
    writePng(image, "knobs.png");
}
} // namespace
