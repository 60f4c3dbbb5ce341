/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */

// plenna-multi loaded by a VST3 host we did not write (JUCE's VST3 hosting),
// compared with plenna-clap loaded by our CLAP test host.

#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>
// Not part of juce_events.h in JUCE 7.
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>

#include <clap/ext/params.h>
#include <clap/factory/plugin-factory.h>
#include <plenna/testhost/events.h>
#include <plenna/testhost/host-window.h>
#include <plenna/testhost/plugin-instance.h>
#include <plenna/testhost/plugin-library.h>
#include <plenna/testhost/test-host.h>

#include "../presets/temp_home.h"
#include "../wait-until.h"

namespace testhost = plenna::testhost;

namespace
{
// Both plug-ins run at this rate and block size, so their outputs can be compared sample for
// sample.
constexpr double sampleRate = 48000;
constexpr int blockSize = 256;

// JUCE hosting wants its message manager on the thread that drives it.
class JuceEnvironment : public ::testing::Environment
{
  public:
    void SetUp() override
    {
        // The GUI initialiser sets up JUCE's message manager for the whole test run, and TearDown
        // releases it after all tests.
        juceInit = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        testhost::installTolerantXErrorHandler();
    }
    void TearDown() override { juceInit.reset(); }

  private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juceInit;
};
// gtest takes ownership of the environment and calls SetUp before the first test.
const auto *environment = ::testing::AddGlobalTestEnvironment(new JuceEnvironment);

std::vector<uint8_t> patchState(const std::string &relativePath)
{
    // Reads the patch file in binary from the factory patch folder and appends a zero byte. The
    // state handed to both plug-ins therefore ends in that terminator.
    std::ifstream file(std::string(PLENNA_FACTORY_PATCHES) + "/" + relativePath, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    std::string s = text.str();
    std::vector<uint8_t> bytes(s.begin(), s.end());
    bytes.push_back(0);
    return bytes;
}

// Returns null unless the bundle yields exactly one plug-in type. The description is copied
// because the OwnedArray deletes its items on return.
std::unique_ptr<juce::PluginDescription> describeVst3()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile(found, PLENNA_VST3_BUNDLE);
    if (found.size() != 1)
        return nullptr;
    return std::make_unique<juce::PluginDescription>(*found[0]);
}

std::unique_ptr<juce::AudioPluginInstance> createVst3()
{
    auto description = describeVst3();
    if (!description)
        return nullptr;
    juce::VST3PluginFormat format;
    juce::String error;
    auto instance = format.createInstanceFromDescription(*description, sampleRate, blockSize, error);
    // The failure is recorded with JUCE's error text, but null is still returned; callers assert
    // on it.
    EXPECT_TRUE(instance) << error;
    return instance;
}

// The VST3 component state inside JUCE's saved state of a hosted VST3 plug-in.
std::vector<uint8_t> componentState(juce::AudioPluginInstance &plugin)
{
    // JUCE wraps a hosted VST3's state as binary XML whose "IComponent" child holds the component
    // state in base64. Missing XML or a missing child gives an empty vector.
    juce::MemoryBlock saved;
    plugin.getStateInformation(saved);
    auto xml = juce::AudioProcessor::getXmlFromBinary(saved.getData(), int(saved.getSize()));
    juce::MemoryBlock bytes;
    if (auto *component = xml ? xml->getChildByName("IComponent") : nullptr)
        bytes.fromBase64Encoding(component->getAllSubText());
    auto *data = static_cast<const uint8_t *>(bytes.getData());
    return {data, data + bytes.getSize()};
}

void setComponentState(juce::AudioPluginInstance &plugin, const std::vector<uint8_t> &bytes)
{
    // Builds the same XML shape with only the component part, so no controller state is passed.
    juce::XmlElement xml("VST3PluginState");
    xml.createNewChildElement("IComponent")
        ->addTextElement(juce::MemoryBlock(bytes.data(), bytes.size()).toBase64Encoding());
    juce::MemoryBlock binary;
    juce::AudioProcessor::copyXmlToBinary(xml, binary);
    plugin.setStateInformation(binary.getData(), int(binary.getSize()));
}

/** plenna-clap through our CLAP test host. */
struct ClapSide
{
    testhost::TestHost host;
    // The library is declared before the plugin, so the plugin instance is destroyed first.
    std::unique_ptr<testhost::PluginLibrary> library;
    std::unique_ptr<testhost::PluginInstance> plugin;

    ClapSide()
    {
        // Keeps the test host's log from being echoed.
        host.setLogEcho(false);
        std::string error;
        library = testhost::PluginLibrary::open(PLENNA_CLAP_FILE, &error);
        EXPECT_TRUE(library) << error;
        if (!library)
            return;
        plugin =
            testhost::PluginInstance::create(host, library->pluginFactory(), "org.quorvel.plenna", &error);
        EXPECT_TRUE(plugin && plugin->init()) << error;
    }

    /** Loads a state while inactive and flushes, as a host does when the plug-in asks. */
    void load(const std::vector<uint8_t> &state)
    {
        // The flush with no input events lets the plug-in apply the loaded values before anything
        // else reads them.
        ASSERT_TRUE(plugin->loadState(state));
        testhost::InputEvents none;
        testhost::OutputEvents out;
        plugin->flushParams(none, out);
    }

    std::vector<clap_param_info> params() const
    {
        // Infos come in the plug-in's index order, which the tests compare against JUCE's
        // parameter order.
        std::vector<clap_param_info> infos;
        for (uint32_t i = 0; i < plugin->paramCount(); ++i)
            infos.push_back(*plugin->paramInfo(i));
        return infos;
    }
};

juce::HostedAudioProcessorParameter *parameterWithId(juce::AudioPluginInstance &plugin, clap_id id)
{
    // JUCE carries the CLAP id as the parameter ID in decimal text, so the match compares strings.
    // Returns null when no hosted parameter has that id.
    for (auto *p : plugin.getParameters())
        if (auto *hosted = dynamic_cast<juce::HostedAudioProcessorParameter *>(p);
            hosted && hosted->getParameterID() == juce::String(id))
            return hosted;
    return nullptr;
}
} // namespace

TEST(Vst3InJuce, FindsOnePluginWithNameVendorAndCategory)
{
    auto description = describeVst3();
    ASSERT_TRUE(description);
    EXPECT_EQ(description->name, "Plenna");
    EXPECT_EQ(description->manufacturerName, "Quorvel");
    EXPECT_EQ(description->category, "Fx|Filter");
    EXPECT_EQ(description->pluginFormatName, "VST3");
    EXPECT_FALSE(description->isInstrument);
    EXPECT_EQ(description->numInputChannels, 2);
    EXPECT_EQ(description->numOutputChannels, 2);

    ClapSide clap;
    // The VST3 version must equal the first CLAP descriptor's version string.
    auto *desc = clap.library->pluginFactory()->get_plugin_descriptor(clap.library->pluginFactory(), 0);
    EXPECT_EQ(description->version, juce::String(desc->version));
}

TEST(Vst3InJuce, ShowsTheStereoBusesAndTheParametersWithTheirTexts)
{
    auto vst3 = createVst3();
    ASSERT_TRUE(vst3);
    ASSERT_EQ(vst3->getBusCount(true), 1);
    ASSERT_EQ(vst3->getBusCount(false), 1);
    EXPECT_EQ(vst3->getBus(true, 0)->getName(), "Main Input");
    EXPECT_EQ(vst3->getBus(false, 0)->getName(), "Main Out");
    EXPECT_EQ(vst3->getBus(true, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ(vst3->getBus(false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_FALSE(vst3->acceptsMidi());

    ClapSide clap;
    const auto infos = clap.params();
    // Both sides must expose the same 88 parameters in the same order, since the loop pairs them
    // by index.
    ASSERT_EQ(infos.size(), 88u);
    auto &params = vst3->getParameters();
    ASSERT_EQ(params.size(), 88);
    for (int i = 0; i < params.size(); ++i)
    {
        const auto &info = infos[size_t(i)];
        auto *hosted = dynamic_cast<juce::HostedAudioProcessorParameter *>(params[i]);
        ASSERT_TRUE(hosted);
        SCOPED_TRACE(info.name);
        EXPECT_EQ(hosted->getParameterID(), juce::String(info.id));
        EXPECT_EQ(hosted->getName(1024), juce::String(info.name));
        EXPECT_EQ(hosted->isAutomatable(), bool(info.flags & CLAP_PARAM_IS_AUTOMATABLE));
        if (info.flags & CLAP_PARAM_IS_STEPPED)
        {
            // A stepped range 0..3 has four distinct values, so JUCE's step count is the rounded
            // range plus one.
            EXPECT_EQ(hosted->getNumSteps(), int(std::lround(info.max_value - info.min_value)) + 1);
        }
        // The default value's text, as the plug-in itself writes it.
        const auto text = clap.plugin->valueToText(info.id, info.default_value);
        ASSERT_TRUE(text);
        EXPECT_EQ(hosted->getCurrentValueAsText(), juce::String(*text));
    }
}

TEST(Vst3InJuce, ParametersArriveInOneGroupPerModule)
{
    auto vst3 = createVst3();
    ASSERT_TRUE(vst3);
    ClapSide clap;
    std::map<juce::String, juce::StringArray> namesByGroup;
    for (const auto &info : clap.params())
    {
        SCOPED_TRACE(info.name);
        auto *hosted = parameterWithId(*vst3, info.id);
        ASSERT_TRUE(hosted);
        EXPECT_EQ(hosted->getName(1024), juce::String(info.name));
        // The last group in the list is the innermost one, which is compared with the parameter's
        // module string.
        const auto *group = vst3->getParameterTree().getGroupsForParameter(hosted).getLast();
        ASSERT_TRUE(group);
        EXPECT_EQ(group->getName(), juce::String(info.module));
        namesByGroup[group->getName()].add(info.name);
    }
    // Both step LFOs offer "Rate": each under its own module.
    ASSERT_TRUE(namesByGroup.count("Step LFO 1") && namesByGroup.count("Step LFO 2"));
    EXPECT_TRUE(namesByGroup["Step LFO 1"].contains("Rate"));
    EXPECT_TRUE(namesByGroup["Step LFO 2"].contains("Rate"));
    // Names may repeat across modules but must be unique within one module.
    for (const auto &[group, names] : namesByGroup)
    {
        auto unique = names;
        unique.removeDuplicates(false);
        EXPECT_EQ(unique.size(), names.size()) << group;
    }
}

TEST(Vst3InJuce, EveryStepTextParsesBack)
{
    auto vst3 = createVst3();
    ASSERT_TRUE(vst3);
    size_t checked = 0;
    for (auto *p : vst3->getParameters())
    {
        const int steps = p->getNumSteps();
        // Only discrete parameters with 2 to 64 steps are walked, which keeps the loop bounded.
        if (!p->isDiscrete() || steps < 2 || steps > 64)
            continue;
        for (int i = 0; i < steps; ++i)
        {
            // Steps are spread evenly over 0..1. With 4 steps the values are 0, 1/3, 2/3 and 1.
            const float normalized = float(i) / float(steps - 1);
            const auto shown = p->getText(normalized, 1024);
            EXPECT_FLOAT_EQ(p->getValueForText(shown), normalized) << p->getName(64) << " '" << shown << "'";
            ++checked;
        }
    }
    // At least 21 step texts must be checked, so the test cannot pass by skipping every parameter.
    EXPECT_GT(checked, 20u);
}

TEST(Vst3InJuce, StateRoundTripsByteIdenticallyWithTheClapState)
{
    auto vst3 = createVst3();
    ASSERT_TRUE(vst3);
    ClapSide clap;
    clap.load(patchState("Sweeps/Big OB Sweep.plenx"));
    const auto clapState = clap.plugin->saveState();
    ASSERT_TRUE(clapState);

    // CLAP state into the VST3 plug-in and back out.
    setComponentState(*vst3, *clapState);
    // The state must come back out of the VST3 side byte for byte, with nothing added or
    // rewritten.
    EXPECT_EQ(componentState(*vst3), *clapState);

    // And a VST3 state into the CLAP plug-in.
    ClapSide other;
    other.load(componentState(*vst3));
    // The VST3 side's state, loaded into a second CLAP instance, must save to the same bytes
    // again.
    EXPECT_EQ(other.plugin->saveState(), clapState);
}

TEST(Vst3InJuce, ParametersShowTheLoadedStateRightAfterItIsSet)
{
    // A project reopened: the host sets the state before it activates and reads the
    // values back at once (JUCE asks getParamNormalized after setComponentState).
    const auto state = patchState("Sweeps/Big OB Sweep.plenx");
    auto vst3 = createVst3();
    ASSERT_TRUE(vst3);
    setComponentState(*vst3, state);

    ClapSide clap;
    clap.load(state);
    size_t differFromDefault = 0;
    for (const auto &info : clap.params())
    {
        SCOPED_TRACE(info.name);
        auto *hosted = parameterWithId(*vst3, info.id);
        ASSERT_TRUE(hosted);
        const double plain = *clap.plugin->paramValue(info.id);
        const double range = info.max_value - info.min_value;
        // JUCE's normalised value must equal (plain - min) / range for the loaded plain value,
        // read before any activation.
        EXPECT_NEAR(hosted->getValue(), (plain - info.min_value) / range, 1e-6);
        differFromDefault += plain != info.default_value;
    }
    // More than ten parameters must differ from their defaults, or matching values would not prove
    // that the state was loaded.
    EXPECT_GT(differFromDefault, 10u);
    // Its next save writes the loaded state, not the defaults.
    EXPECT_EQ(componentState(*vst3), *clap.plugin->saveState());
}

TEST(Vst3InJuce, ProcessesAudioIdenticallyToPlennaClapAndFollowsHostAutomation)
{
    const auto state = patchState("Sweeps/Big OB Sweep.plenx");
    auto vst3 = createVst3();
    ASSERT_TRUE(vst3);
    setComponentState(*vst3, state);
    // The state is set before prepareToPlay, as a host does when reopening a project.
    vst3->prepareToPlay(sampleRate, blockSize);

    // `still` gets no automation: it shows that the moved parameter is audible, so the
    // sample-for-sample comparison after the move means something.
    ClapSide clap, still;
    for (auto *side : {&clap, &still})
    {
        side->load(state);
        ASSERT_TRUE(side->plugin->activate(sampleRate, 1, blockSize));
        ASSERT_TRUE(side->plugin->startProcessing());
    }

    // An automatable continuous parameter, moved by the host half-way through.
    const auto infos = clap.params();
    const clap_param_info *moved = nullptr;
    for (const auto &info : infos)
        if ((info.flags & CLAP_PARAM_IS_AUTOMATABLE) && !(info.flags & CLAP_PARAM_IS_STEPPED) &&
            info.max_value > info.min_value)
            moved = moved ? moved : &info;
    ASSERT_TRUE(moved);
    auto *hosted = parameterWithId(*vst3, moved->id);
    ASSERT_TRUE(hosted);
    // Normalised 0.25 corresponds to plain min + 0.25 * range, the value sent to the CLAP side.
    constexpr double normalized = 0.25;

    // JUCE without a play head sends a stopped transport with only the seconds timeline.
    const auto transport = testhost::makeTransport(CLAP_TRANSPORT_HAS_SECONDS_TIMELINE, 0, 4, 4);
    // A fixed seed makes the noise repeatable, and the same noise feeds all three plug-ins.
    std::mt19937 random(5);
    std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
    juce::AudioBuffer<float> buffer(2, blockSize);
    std::vector<float> inL(blockSize), inR(blockSize), outL(blockSize), outR(blockSize), stillL(blockSize),
        stillR(blockSize);
    bool automationAudible = false, filtered = false;
    juce::MidiBuffer midi;
    constexpr int blocks = 80, automationBlock = 40;
    for (int b = 0; b < blocks; ++b)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            inL[size_t(i)] = noise(random);
            inR[size_t(i)] = noise(random);
        }
        buffer.copyFrom(0, 0, inL.data(), blockSize);
        buffer.copyFrom(1, 0, inR.data(), blockSize);

        testhost::InputEvents events;
        testhost::OutputEvents out;
        // At block 40 the host moves the parameter on both sides at once: through JUCE's setValue,
        // and as a CLAP value event at sample 0.
        if (b == automationBlock)
        {
            hosted->setValue(float(normalized));
            events.addParamValue(0, moved->id,
                                 moved->min_value + normalized * (moved->max_value - moved->min_value));
        }
        vst3->processBlock(buffer, midi);
        {
            testhost::TestHost::AudioThreadScope audio;
            // The two CLAP instances share one output event list.
            clap.plugin->process(inL.data(), inR.data(), outL.data(), outR.data(), blockSize, events, out,
                                 &transport);
            testhost::InputEvents none;
            still.plugin->process(inL.data(), inR.data(), stillL.data(), stillR.data(), blockSize, none, out,
                                  &transport);
        }
        for (int i = 0; i < blockSize; ++i)
        {
            // `automationAudible` proves the move changed the sound, and `filtered` proves the
            // effect alters the input. The asserts demand exact float equality with the VST3
            // output.
            automationAudible |= outL[size_t(i)] != stillL[size_t(i)];
            filtered |= outL[size_t(i)] != inL[size_t(i)];
            ASSERT_EQ(buffer.getSample(0, i), outL[size_t(i)]) << "block " << b << " sample " << i;
            ASSERT_EQ(buffer.getSample(1, i), outR[size_t(i)]) << "block " << b << " sample " << i;
        }
    }

    EXPECT_TRUE(filtered);
    EXPECT_TRUE(automationAudible);

    // The automation reached the plug-in itself, not only JUCE's copy of the value.
    ClapSide reader;
    // Reading the value back from the saved component state shows that the plug-in holds it, with
    // a tolerance of 1e-5 of the range.
    reader.load(componentState(*vst3));
    const double expected = moved->min_value + normalized * (moved->max_value - moved->min_value);
    EXPECT_NEAR(*reader.plugin->paramValue(moved->id), expected,
                1e-5 * (moved->max_value - moved->min_value));
    vst3->releaseResources();
}

namespace
{
/** A DAW's plug-in window: it takes the size its editor asks for. */
struct HostFrame : juce::Component
{
    // The frame follows the editor's size, so an editor resize shows up as a frame resize.
    void childBoundsChanged(juce::Component *child) override { setSize(child->getWidth(), child->getHeight()); }
};

/** Runs JUCE's message loop, as the host's main loop, until `done`; false once the shared bound passed. */
bool runHostLoopUntil(const std::function<bool()> &done)
{
    // Pumps JUCE's message loop for 10 ms between checks of `done`.
    return plenna_test::waitUntil(done, [] { juce::MessageManager::getInstance()->runDispatchLoopUntil(10); });
}

// Each entry under /proc/self/task is one thread of this process.
size_t threadCount() { return size_t(std::distance(std::filesystem::directory_iterator("/proc/self/task"), {})); }
} // namespace

TEST(Vst3InJuce, OpensTheEditorInTheHostsWindowTenTimesOverWithoutLeaks)
{
    // The editor keeps its zoom and skin in the user folder.
    plenna_test::TempHome home;
    auto vst3 = createVst3();
    ASSERT_TRUE(vst3);
    ASSERT_TRUE(vst3->hasEditor());
    // Both counts are taken after the first close: the host's own first window adds
    // its X connection and JUCE's threads.
    auto hostFds = [] { return juce::LinuxEventLoopInternal::getRegisteredFds().size(); };
    size_t fdsClosed = 0, threads = 0;
    for (int round = 0; round < 10; ++round)
    {
        SCOPED_TRACE(round);
        std::unique_ptr<juce::AudioProcessorEditor> editor(vst3->createEditorIfNeeded());
        ASSERT_TRUE(editor);
        HostFrame frame;
        frame.addAndMakeVisible(*editor);
        frame.setSize(editor->getWidth(), editor->getHeight());
        frame.addToDesktop(0);
        frame.setVisible(true);
        // Waits until the editor reaches 960 x 693, the size it asks for. A further 100 ms of
        // dispatch lets the frame follow.
        ASSERT_TRUE(runHostLoopUntil([&] { return editor->getWidth() == 960 && editor->getHeight() == 693; }))
            << editor->getWidth() << " x " << editor->getHeight();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(100);
        EXPECT_EQ(frame.getWidth(), 960);
        // The plug-in's descriptors reach the host's loop through the frame's run loop.
        EXPECT_GT(hostFds(), fdsClosed);
        if (round == 0)
        {
            uint32_t width = 0, height = 0;
            std::vector<uint8_t> rgb;
            const bool painted = runHostLoopUntil([&] {
                rgb = testhost::captureWindowRgb(reinterpret_cast<uintptr_t>(frame.getWindowHandle()), width, height);
                // The screenshot counts as painted once more than half of its pixels are painted.
                return testhost::paintedShare(rgb) > 0.5;
            });
            EXPECT_TRUE(painted) << "the plug-in's window inside the host's is painted";
            EXPECT_TRUE(testhost::writeRgbPng(std::filesystem::path(SCREENSHOT_DIR) / "vst3-editor.png", rgb, width,
                                              height));
        }
        frame.removeChildComponent(editor.get());
        editor.reset();
        // Dispatching for 30 ms after the close lets the editor's teardown run before anything is
        // counted.
        juce::MessageManager::getInstance()->runDispatchLoopUntil(30);
        if (round == 0)
        {
            // The counts after the first close become the baseline that every later round must
            // return to.
            fdsClosed = hostFds();
            threads = threadCount();
        }
        // A joined thread leaves the process's list a moment after its join returns.
        ASSERT_TRUE(runHostLoopUntil([&] { return hostFds() == fdsClosed && threadCount() == threads; }))
            << hostFds() << " descriptors and " << threadCount() << " threads, " << fdsClosed << " and " << threads
            << " after the first close";
    }
}
