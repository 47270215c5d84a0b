#include "Conformance.h"
#include "InverseSqrt2.h"

#include <cmath>
#include <map>
#include <vector>

// Every bed layout a host can set, checked speaker by speaker: each channel of the host's bed
// must carry the engine's signal for its speaker, or the fold of the engine's speakers that
// lands on it, judged against a 7.1.4 render of the same programme with the centre and the LFE
// carrying signal. The stereo fold of the whole bed must give the source back as well: it
// alone cannot see two swapped speakers of one side.
namespace skyfold::test
{
namespace
{

using Set = juce::AudioChannelSet;
using Type = Set::ChannelType;

constexpr double h = skyfold::dsp::kInvSqrt2; // -3 dB
constexpr int renderLength = 2048;
constexpr double speakerTolerance = 2.0e-6;
constexpr double foldTolerance = 1.0e-5;

// The engine's twelve speakers, as the 7.1.4 bed presents them.
const Type engineSpeakers[] = {Set::left,
                               Set::right,
                               Set::centre,
                               Set::LFE,
                               Set::leftSurroundSide,
                               Set::rightSurroundSide,
                               Set::leftSurroundRear,
                               Set::rightSurroundRear,
                               Set::topFrontLeft,
                               Set::topFrontRight,
                               Set::topRearLeft,
                               Set::topRearRight};

// The speakers that come in pairs, left and right.
const std::pair<Type, Type> sidePairs[] = {{Set::left, Set::right},
                                           {Set::leftSurround, Set::rightSurround},
                                           {Set::leftSurroundSide, Set::rightSurroundSide},
                                           {Set::leftSurroundRear, Set::rightSurroundRear},
                                           {Set::topFrontLeft, Set::topFrontRight},
                                           {Set::topSideLeft, Set::topSideRight},
                                           {Set::topRearLeft, Set::topRearRight}};

// A host's ITU stereo fold by speaker type: the front pair straight, the centre to both sides
// and every other speaker to its own side at -3 dB. The LFE stays out, and so do the speakers
// the engine has nothing for (their content is checked speaker by speaker).
std::pair<double, double> ituFold(Type type)
{
    if (type == Set::left)
        return {1.0, 0.0};
    if (type == Set::right)
        return {0.0, 1.0};
    if (type == Set::centre)
        return {h, h};
    for (const auto& [left, right] : sidePairs)
    {
        if (type == left)
            return {h, 0.0};
        if (type == right)
            return {0.0, h};
    }
    return {0.0, 0.0};
}

// An engine speaker the layout lacks, folded into one of the layout's speakers.
struct Move
{
    Type from, to;
    double gain;
};
using Moves = std::vector<Move>;

Moves operator+(Moves a, const Moves& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Each side's speakers of one kind folded into the speaker `to` of that side.
Moves fold(std::initializer_list<std::pair<Type, Type>> leftFromTo, double gain)
{
    auto mirror = [](Type t)
    {
        for (const auto& [left, right] : sidePairs)
            if (t == left)
                return right;
        return t;
    };
    Moves moves;
    for (const auto& [from, to] : leftFromTo)
    {
        moves.push_back({from, to, gain});
        moves.push_back({mirror(from), mirror(to), gain});
    }
    return moves;
}

const Moves phantomCentre{{Set::centre, Set::left, h}, {Set::centre, Set::right, h}};
const Moves everythingToFront = fold({{Set::leftSurroundSide, Set::left},
                                      {Set::leftSurroundRear, Set::left},
                                      {Set::topFrontLeft, Set::left},
                                      {Set::topRearLeft, Set::left}},
                                     h);
const Moves surroundsToLs = fold(
    {{Set::leftSurroundSide, Set::leftSurround}, {Set::leftSurroundRear, Set::leftSurround}}, 1.0);
const Moves heightsToLs =
    fold({{Set::topFrontLeft, Set::leftSurround}, {Set::topRearLeft, Set::leftSurround}}, h);
const Moves heightsToSurrounds = fold(
    {{Set::topFrontLeft, Set::leftSurroundSide}, {Set::topRearLeft, Set::leftSurroundRear}}, h);
const Moves heightsToTopSides =
    fold({{Set::topFrontLeft, Set::topSideLeft}, {Set::topRearLeft, Set::topSideLeft}}, h);
const Moves fivePointZero = surroundsToLs + heightsToLs;

// A mono bed is the stereo fold's two sides summed at -3 dB.
Moves monoFold()
{
    Moves moves{{Set::left, Set::centre, h}, {Set::right, Set::centre, h}};
    for (const Type t : engineSpeakers)
        if (t != Set::left && t != Set::right && t != Set::LFE)
            moves.push_back({t, Set::centre, t == Set::centre ? 1.0 : 0.5});
    return moves;
}

enum class Serves
{
    bySpeaker, // every speaker its own or folded signal, and the fold returns the source
    byIndex,   // an unnamed width: the engine's first speakers as they are, nothing folded
    refused
};

struct LayoutCase
{
    const char* name;
    Set set;
    Serves serves;
    Moves moves;
    // For a discrete set, the speaker each channel stands for.
    std::vector<Type> byIndex = {};
    bool mono = false;
};

Set withTypes(std::initializer_list<Type> types)
{
    return Set::channelSetWithChannels(juce::Array<Type>(types));
}

std::vector<LayoutCase> layoutCases()
{
    const auto S = Serves::bySpeaker;
    std::vector<LayoutCase> cases{
        {"mono", Set::mono(), S, monoFold(), {}, true},
        {"stereo", Set::stereo(), S, phantomCentre + everythingToFront},
        {"LCR", Set::createLCR(), S, everythingToFront},
        {"LRS", Set::createLRS(), S, phantomCentre + everythingToFront},
        {"LCRS", Set::createLCRS(), S, everythingToFront},
        {"quadraphonic", Set::quadraphonic(), S, phantomCentre + fivePointZero},
        {"5.0", Set::create5point0(), S, fivePointZero},
        {"pentagonal", Set::pentagonal(), S,
         fold({{Set::leftSurroundSide, Set::leftSurroundRear}}, 1.0) +
             fold({{Set::topFrontLeft, Set::leftSurroundRear},
                   {Set::topRearLeft, Set::leftSurroundRear}},
                  h)},
        {"5.1", Set::create5point1(), S, fivePointZero},
        {"6.0", Set::create6point0(), S, fivePointZero},
        {"6.0 Music", Set::create6point0Music(), S,
         phantomCentre + fold({{Set::leftSurroundRear, Set::leftSurround}}, 1.0) +
             fold({{Set::topFrontLeft, Set::leftSurroundSide},
                   {Set::topRearLeft, Set::leftSurround}},
                  h)},
        {"hexagonal", Set::hexagonal(), S,
         fold({{Set::leftSurroundSide, Set::leftSurroundRear}}, 1.0) +
             fold({{Set::topFrontLeft, Set::leftSurroundRear},
                   {Set::topRearLeft, Set::leftSurroundRear}},
                  h)},
        {"6.1", Set::create6point1(), S, fivePointZero},
        {"6.1 Music", Set::create6point1Music(), S,
         phantomCentre + fold({{Set::leftSurroundRear, Set::leftSurround}}, 1.0) +
             fold({{Set::topFrontLeft, Set::leftSurroundSide},
                   {Set::topRearLeft, Set::leftSurround}},
                  h)},
        {"7.0", Set::create7point0(), S, heightsToSurrounds},
        {"7.0 SDDS", Set::create7point0SDDS(), S, fivePointZero},
        {"7.1", Set::create7point1(), S, heightsToSurrounds},
        {"7.1 SDDS", Set::create7point1SDDS(), S, fivePointZero},
        {"octagonal", Set::octagonal(), S, fivePointZero},
        {"5.1.2", Set::create5point1point2(), S, surroundsToLs + heightsToTopSides},
        {"7.0.2", Set::create7point0point2(), S, heightsToTopSides},
        {"5.1.4", Set::create5point1point4(), S, surroundsToLs},
        {"7.1.2", Set::create7point1point2(), S, heightsToTopSides},
        {"7.0.4", Set::create7point0point4(), S, {}},
        {"7.1.4", Set::create7point1point4(), S, {}},
        {"7.1.6", Set::create7point1point6(), S, {}},
        {"9.1.6", Set::create9point1point6(), S, {}},
        // A set the framework does not name, served by the same rules.
        {"2.1", withTypes({Set::left, Set::right, Set::LFE}), S, phantomCentre + everythingToFront},
        // Discrete channels: decided by their count.
        {"6 discrete",
         Set::discreteChannels(6),
         S,
         fivePointZero,
         {Set::left, Set::right, Set::centre, Set::LFE, Set::leftSurround, Set::rightSurround}},
        {"10 discrete",
         Set::discreteChannels(10),
         S,
         heightsToTopSides,
         {Set::left, Set::right, Set::centre, Set::LFE, Set::leftSurroundSide,
          Set::rightSurroundSide, Set::leftSurroundRear, Set::rightSurroundRear, Set::topSideLeft,
          Set::topSideRight}},
        {"5 discrete", Set::discreteChannels(5), Serves::byIndex, {}},
        {"16 discrete", Set::discreteChannels(16), Serves::byIndex, {}},
        // No speakers, or no front pair to carry the source.
        {"first-order ambisonic", Set::ambisonic(1), Serves::refused, {}},
        {"third-order ambisonic", Set::ambisonic(3), Serves::refused, {}},
        {"left and centre", withTypes({Set::left, Set::centre}), Serves::refused, {}},
        {"stereo with a bottom pair",
         withTypes({Set::left, Set::right, Set::bottomFrontLeft, Set::bottomFrontRight}),
         Serves::refused,
         {}},
    };
    return cases;
}

bool isVst3(juce::AudioProcessor& plugin)
{
    const auto* hosted = dynamic_cast<juce::AudioPluginInstance*>(&plugin);
    return hosted != nullptr && hosted->getPluginDescription().pluginFormatName == "VST3";
}

// The framework's VST3 speaker arrangements have no discrete channels, and a wide pair only
// within 9.1.6: the plug-in sees octagonal's wide pair as unknown speakers and refuses it.
bool vst3CannotCarry(const Set& set)
{
    return set.isDiscreteLayout() || set == Set::octagonal();
}

using Render = std::vector<std::vector<float>>; // by buffer channel

Render render(juce::AudioProcessor& plugin)
{
    const int numChannels =
        std::max(plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
    plugin.prepareToPlay(48000.0, 512);
    Render out(static_cast<std::size_t>(plugin.getMainBusNumOutputChannels()));
    juce::MidiBuffer midi;
    for (int start = 0; start < renderLength; start += 512)
    {
        juce::AudioBuffer<float> buffer(numChannels, 512);
        buffer.clear();
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                buffer.setSample(ch, i, programme(ch, start + i, 48000.0));
        plugin.processBlock(buffer, midi);
        for (std::size_t ch = 0; ch < out.size(); ++ch)
            out[ch].insert(out[ch].end(), buffer.getReadPointer(static_cast<int>(ch)),
                           buffer.getReadPointer(static_cast<int>(ch)) + 512);
    }
    plugin.releaseResources();
    return out;
}

bool setMainOutput(juce::AudioProcessor& plugin, const Set& main)
{
    auto layout = plugin.getBusesLayout();
    layout.outputBuses.getReference(0) = main;
    for (int b = 1; b < layout.outputBuses.size(); ++b)
        layout.outputBuses.getReference(b) = Set::disabled();
    return plugin.setBusesLayout(layout);
}

void setChoice(juce::AudioProcessor& plugin, const juce::String& name, const juce::String& text)
{
    for (auto* parameter : plugin.getParameters())
        if (parameter->getName(100) == name)
        {
            parameter->setValueNotifyingHost(parameter->getValueForText(text));
            return;
        }
    ADD_FAILURE() << "no parameter " << name;
}

// What each speaker of a layout must carry, as a sum of the 7.1.4 render's speakers.
class Expectation
{
public:
    Expectation(const LayoutCase& c, const std::vector<Type>& speakers) : layout(c)
    {
        for (const Type t : speakers)
            present[t] = true;
        // An engine speaker the layout has plays as it is; one it lacks plays where the moves
        // send it. The front pair makes up for every difference this makes to the stereo fold.
        for (const Type e : engineSpeakers)
        {
            if (e == Set::left || e == Set::right || c.serves == Serves::byIndex)
                continue;
            const auto ownFold = ituFold(e);
            std::pair<double, double> lands{0.0, 0.0};
            if (!c.mono && present.count(e) > 0)
                lands = ownFold;
            for (const auto& m : c.moves)
                if (m.from == e)
                {
                    lands.first += m.gain * ituFold(m.to).first;
                    lands.second += m.gain * ituFold(m.to).second;
                }
            frontMakeUp[e] = {ownFold.first - lands.first, ownFold.second - lands.second};
        }
    }

    double at(Type speaker, const std::map<Type, const std::vector<float>*>& reference,
              std::size_t i) const
    {
        auto ref = [&](Type t) { return static_cast<double>((*reference.at(t))[i]); };
        double value = 0.0;
        const bool engineOwn = std::find(std::begin(engineSpeakers), std::end(engineSpeakers),
                                         speaker) != std::end(engineSpeakers);
        if (engineOwn && !layout.mono)
            value += ref(speaker);
        if (!layout.mono && (speaker == Set::left || speaker == Set::right))
            for (const auto& [e, makeUp] : frontMakeUp)
                value += (speaker == Set::left ? makeUp.first : makeUp.second) * ref(e);
        for (const auto& m : layout.moves)
            if (m.to == speaker)
                value += m.gain * ref(m.from);
        return value;
    }

private:
    const LayoutCase& layout;
    std::map<Type, bool> present;
    std::map<Type, std::pair<double, double>> frontMakeUp;
};

TEST_P(Conformance, EveryBedLayoutCarriesEachSpeakerItsOwnSignal)
{
    if (!GetParam().canChangeLayout)
        GTEST_SKIP() << GetParam().name << " fixes its ports when it is loaded";

    setChoice(*plugin, "Center Mode", "Discrete");
    setChoice(*plugin, "LFE Mode", "Parallel Send");
    // Parameter changes reach some formats with the next block.
    ASSERT_TRUE(setMainOutput(*plugin, Set::create7point1point4()));
    render(*plugin);

    const auto bed714 = Set::create7point1point4();
    const Render reference714 = render(*plugin);
    std::map<Type, const std::vector<float>*> reference;
    for (const Type t : engineSpeakers)
        reference[t] = &reference714[static_cast<std::size_t>(bed714.getChannelIndexForType(t))];

    for (const auto& c : layoutCases())
    {
        SCOPED_TRACE(c.name);
        const bool accepted = setMainOutput(*plugin, c.set);
        if (!accepted && isVst3(*plugin) && vst3CannotCarry(c.set))
            continue;
        EXPECT_EQ(accepted, c.serves != Serves::refused);
        if (!accepted || c.serves == Serves::refused)
            continue;
        ASSERT_EQ(plugin->getMainBusNumOutputChannels(), c.set.size());
        const Render bed = render(*plugin);

        std::vector<Type> speakers;
        for (int ch = 0; ch < c.set.size(); ++ch)
        {
            if (c.serves == Serves::byIndex)
                speakers.push_back(ch < 12 ? engineSpeakers[ch] : Set::unknown);
            else
                speakers.push_back(c.byIndex.empty() ? c.set.getTypeOfChannel(ch)
                                                     : c.byIndex[static_cast<std::size_t>(ch)]);
        }
        const Expectation expect(c, speakers);

        double worstFold = 0.0, worstSpeaker = 0.0;
        juce::String worstAt;
        for (std::size_t i = 0; i < static_cast<std::size_t>(renderLength); ++i)
        {
            double foldL = 0.0, foldR = 0.0;
            for (std::size_t ch = 0; ch < speakers.size(); ++ch)
            {
                const double actual = bed[ch][i];
                const double error = std::abs(actual - expect.at(speakers[ch], reference, i));
                if (error > worstSpeaker)
                {
                    worstSpeaker = error;
                    worstAt = Set::getAbbreviatedChannelTypeName(speakers[ch]) + " (channel " +
                              juce::String(ch) + ")";
                }
                foldL += ituFold(speakers[ch]).first * actual;
                foldR += ituFold(speakers[ch]).second * actual;
            }
            const double sourceL = programme(0, static_cast<juce::int64>(i), 48000.0);
            const double sourceR = programme(1, static_cast<juce::int64>(i), 48000.0);
            if (c.mono)
                worstFold = std::max(worstFold, std::abs(bed[0][i] - h * (sourceL + sourceR)));
            else if (c.serves == Serves::bySpeaker)
                worstFold =
                    std::max({worstFold, std::abs(foldL - sourceL), std::abs(foldR - sourceR)});
        }
        EXPECT_LT(worstSpeaker, speakerTolerance) << "worst at " << worstAt;
        EXPECT_LT(worstFold, foldTolerance) << "the stereo fold misses the source";
    }
}

} // namespace
} // namespace skyfold::test
