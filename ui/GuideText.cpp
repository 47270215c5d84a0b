#include "GuideText.h"

#include "SkyfoldHints.h"

namespace skyfold::ui
{

const GuidePhrases& guidePhrases(bool japanese)
{
    static const GuidePhrases english{
        u8"Hover any control to read what it does.",
        u8"Control guide is off. Press GUIDE ON to show descriptions.",
        u8"Shift+drag: fine   Click value: type   Double-click: default"};
    static const GuidePhrases japaneseText{
        u8"各コントロールにマウスを重ねると説明が表示されます。",
        u8"説明はオフです。[GUIDE ON] で表示します。",
        u8"Shift+ドラッグ：微調整　値クリック：数値入力　ダブルクリック：初期値"};
    return japanese ? japaneseText : english;
}

juce::String guideTooltip(const juce::String& hintId, bool japanese)
{
    juce::String english, japaneseText;
    hintFor(hintId, english, japaneseText);
    auto tip = japanese ? japaneseText : english;
    if (tip.isNotEmpty())
        tip << kTooltipSeparator;
    return tip + juce::String::fromUTF8(guidePhrases(japanese).mouseHelp);
}

} // namespace skyfold::ui
