/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
// The editor in a real window embedded in a host's X window, under Xvfb. Mouse and
// keys go in through JUCE's window layer (the window's component peer), as X events
// would bring them; the system focus comes and goes through the X server. Checked:
// where the keys go after a click, that an inactive filter's curve edits nothing, and
// that no value bubble stays up without its reason.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include <plenna/testhost/host-window.h>

#include "ovk/jucegui/components/Knob.h"
#include "ovk/jucegui/components/ToggleButton.h"
#include "ovk/jucegui/components/WithIdleTimer.h"

#include "jucegui-test-support.h"
#include "x11-event-delivery.h"
#include "../presets/temp_home.h"
#include "ui/filter-curve.h"
#include "ui/filter-panel.h"
#include "ui/plugin-editor.h"
#include "ui/preset-data-binding.h"
#include "ui/routing-panel.h"

using namespace quorvel::plenna;
using namespace quorvel::plenna::ui;
using ToAudio = Engine::MainToAudioMsg;
namespace th = plenna::testhost;

namespace
{
/** Runs the action of the item at the end of a path of texts through a menu and its sub-menus. */
void choose(const juce::PopupMenu &menu, std::vector<juce::String> path)
{
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const auto &item = it.getItem();
        if (item.text != path.front())
            continue;
        if (path.size() == 1)
        {
            ASSERT_TRUE(item.action);
            item.action();
            return;
        }
        ASSERT_NE(item.subMenu, nullptr);
        choose(*item.subMenu, {path.begin() + 1, path.end()});
        return;
    }
    FAIL() << "no menu item " << path.front();
}

/** The window as drawn, into a PNG file to look at. */
void savePicture(juce::Component &c, const std::string &name)
{
    const auto dir = std::filesystem::path(PLENNA_TEST_OUTPUT_DIR) / "input-screenshots";
    std::filesystem::create_directories(dir);
    juce::File out((dir / name).string());
    out.deleteFile();
    juce::FileOutputStream stream(out);
    juce::PNGImageFormat().writeImageToStream(c.createComponentSnapshot(c.getLocalBounds()), stream);
}

struct EditorInput : ::testing::Test
{
    plenna_test::TempHome home;
    clap_host_t host{};
    std::unique_ptr<Engine> engine{std::make_unique<Engine>()};
    std::unique_ptr<th::HostWindow> hostWindow;
    /** Stands for the GUI shim's parent of the editor: the component embedded in the host's window. */
    juce::Component embedded;
    std::unique_ptr<PluginEditor> editor;
    /** Event times: each click well apart from the last, so none counts as a double click. */
    juce::int64 clock{juce::Time::currentTimeMillis()};

    void SetUp() override
    {
        host.clap_version = CLAP_VERSION;
        host.name = "input-test";
        host.version = "1";
        host.get_extension = [](const clap_host_t *, const char *) -> const void * { return nullptr; };
        host.request_callback = [](const clap_host_t *) {};
        engine->clapHost = &host;
        engine->setSampleRate(48000.0);

        std::string error;
        hostWindow = th::HostWindow::open(PluginEditor::editorWidth, PluginEditor::editorHeight, &error);
        ASSERT_TRUE(hostWindow) << error;
        // The host window's handler logs every error; JUCE's harmless ones need no lines.
        ovk::jucegui::test::installTolerantXErrorHandler();
        // The real pointer stays off every window: X then sends no crossing events of its own.
        juce::Desktop::getInstance().getMainMouseSource().setScreenPosition({1270.f, 1010.f});

        editor = std::make_unique<PluginEditor>(engine->audioToUi, engine->mainToAudio, engine->names, &host);
        embedded.setSize(PluginEditor::editorWidth, PluginEditor::editorHeight);
        embedded.addAndMakeVisible(*editor);
        embedded.addToDesktop(0, reinterpret_cast<void *>(hostWindow->id()));
        embedded.setVisible(true);
        engine->processUIQueue(nullptr);
        editor->idle();
        plenna_test::deliverXEvents();
    }

    void TearDown() override
    {
        editor.reset();
        embedded.removeFromDesktop();
        ovk::jucegui::test::pumpMessages();
        hostWindow.reset();
    }

    juce::ComponentPeer &peer() { return *embedded.getPeer(); }

    juce::Point<float> centreOf(juce::Component &c)
    {
        return embedded.getLocalPoint(&c, c.getLocalBounds().getCentre().toFloat());
    }

    void mouse(juce::Point<float> at, juce::ModifierKeys buttons = {})
    {
        clock += 20;
        peer().handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, buttons,
                                juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, clock);
    }

    void click(juce::Component &c, juce::ModifierKeys button = juce::ModifierKeys::leftButtonModifier)
    {
        clock += 1000;
        const auto at = centreOf(c);
        mouse(at);
        mouse(at, button);
        mouse(at);
        ovk::jucegui::test::pumpMessages();
    }

    void key(const juce::KeyPress &k)
    {
        peer().handleKeyPress(k);
        ovk::jucegui::test::pumpMessages();
    }

    static bool menuOpen() { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; }

    /** Right-clicks the knob and waits for its menu's type-in field to take the keys. */
    juce::TextEditor *openMenuOf(ovk::jucegui::components::Knob &knob)
    {
        click(knob, juce::ModifierKeys::rightButtonModifier);
        juce::TextEditor *field{nullptr};
        // The menu gives its field the keys a moment after it shows.
        EXPECT_TRUE(ovk::jucegui::test::pumpUntil([&] {
            field = dynamic_cast<juce::TextEditor *>(juce::Component::getCurrentlyFocusedComponent());
            return field != nullptr;
        })) << "the menu's field never took the keys";
        return field;
    }

    /** Presses a key that closes the open menu and waits for it to go. */
    void closeMenuWith(int keyCode)
    {
        key(juce::KeyPress(keyCode));
        ASSERT_TRUE(ovk::jucegui::test::pumpUntil([] { return !menuOpen(); })) << "the menu never closed";
    }

    /** Right-click, type the text into the menu's field, Return, as a user does. */
    void typeIn(ovk::jucegui::components::Knob &knob, const std::string &text)
    {
        auto *field = openMenuOf(knob);
        ASSERT_NE(field, nullptr);
        // The user goes over to the menu and takes a moment to type.
        mouse(centreOf(*field));
        hoverTicks(1);
        for (char ch : text)
            key(juce::KeyPress(ch, {}, (juce::juce_wchar)ch));
        closeMenuWith(juce::KeyPress::returnKey);
    }

    /** The host's own window takes the system focus, and JUCE hears of it. */
    void hostTakesTheFocus()
    {
        hostWindow->takeFocus();
        plenna_test::deliverXEvents();
    }

    /** The shared 50 ms hover timer's steps, run now. */
    static void hoverTicks(int n)
    {
        for (int i = 0; i < n; ++i)
            if (auto &timer = ovk::jucegui::components::WithIdleTimer::theTimer)
                timer->timerCallback();
    }

    /** A point of the window's own background, under no control. */
    static constexpr juce::Point<float> background{2.f, 2.f};

    /** The pointer comes from elsewhere and rests on c long enough for its bubble. */
    void restOn(juce::Component &c)
    {
        mouse(background);
        mouse(centreOf(c));
        hoverTicks(21);
    }

    /** The keys come to `to` by Tab from `from` and rest there, the pointer elsewhere. */
    void tabAndRest(juce::Component &from, juce::Component &to)
    {
        click(from);
        mouse(background);
        key(juce::KeyPress(juce::KeyPress::tabKey));
        ASSERT_TRUE(to.hasKeyboardFocus(false));
        hoverTicks(21);
    }

    bool bubbleShown() const { return editor->toolTip->isVisible(); }

    std::vector<ToAudio> drainToAudio()
    {
        std::vector<ToAudio> out;
        while (auto m = engine->mainToAudio.pop())
            out.push_back(*m);
        return out;
    }

    /**
     * Pixels of the focus outline (the look-and-feel's translucent yellow) in the 2-pixel
     * band along c's edges, as the window draws them.
     */
    int outlinePixelsAround(juce::Component &c)
    {
        ovk::jucegui::test::pumpMessages(); // JUCE places the outline after the focus change
        const auto area = editor->getLocalArea(&c, c.getLocalBounds());
        const auto image = editor->createComponentSnapshot(area, true, 1.f);
        int n = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                if (x >= 2 && y >= 2 && x < image.getWidth() - 2 && y < image.getHeight() - 2)
                    continue;
                const auto p = image.getPixelAt(x, y);
                const int r = p.getRed(), g = p.getGreen(), b = p.getBlue();
                n += r > 110 && g > 110 && std::abs(r - g) < 30 && b < std::min(r, g) / 2;
            }
        return n;
    }
};

TEST_F(EditorInput, KeysGoToTheControlClickedLastWhateverCameBefore)
{
    auto &res = *editor->filterPanels[0]->resonanceKnob;
    auto &mix = *editor->routingPanel->mixKnob;
    auto resValue = [this] { return (float)editor->patchCopy.filterNodes[0].resonance.value; };
    auto mixValue = [this] { return (float)editor->patchCopy.routingNode.mix.value; };
    const auto mixId = editor->patchCopy.routingNode.mix.meta.id;

    struct Case
    {
        const char *before;
        std::function<void()> run;
    } cases[]{
        {"a value typed into Res 1's menu",
         [&] {
             typeIn(res, "50");
             EXPECT_FLOAT_EQ(resValue(), 0.5f);
         }},
        {"Res 1's menu closed with Escape",
         [&] {
             ASSERT_NE(openMenuOf(res), nullptr);
             closeMenuWith(juce::KeyPress::escapeKey);
         }},
        {"a preset loaded while Res 1 had the keys",
         [&] {
             click(res);
             editor->presetBinding->setValueFromGUI(0);
         }},
        {"the main menu opened and closed while Res 1 had the keys",
         [&] {
             click(res);
             editor->showPresetPopup();
             ASSERT_TRUE(menuOpen());
             closeMenuWith(juce::KeyPress::escapeKey);
         }},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.before);
        c.run();
        // Nothing the user did took the keys from Res 1.
        ASSERT_TRUE(res.hasKeyboardFocus(false));
        // Mix starts mid-range (its default is the top, where Up changes nothing).
        editor->setAndSendParamValue(mixId, 0.5f, false);

        // The host takes the system focus (a click into it, or its window after a menu),
        // then the user clicks Mix, which gives the window the system focus back.
        hostTakesTheFocus();
        ASSERT_EQ(juce::Component::getCurrentlyFocusedComponent(), nullptr);
        click(mix);
        plenna_test::deliverXEvents();

        const float resBefore = resValue();
        for (int i = 0; i < 3; ++i)
            key(juce::KeyPress(juce::KeyPress::upKey));
        EXPECT_FLOAT_EQ(resValue(), resBefore);
        EXPECT_NEAR(mixValue(), 0.575f, 1e-5f);
        EXPECT_TRUE(mix.hasKeyboardFocus(false));
        EXPECT_GT(outlinePixelsAround(mix), 50);
        EXPECT_EQ(outlinePixelsAround(res), 0);
    }
    savePicture(*editor, "keys-on-mix-dark.png");

    // The outline shows in the light skin as well.
    choose(editor->mainMenu(), {"User Interface", "Light Mode"});
    click(res);
    EXPECT_GT(outlinePixelsAround(res), 50);
    EXPECT_EQ(outlinePixelsAround(mix), 0);
    savePicture(*editor, "keys-on-res-light.png");
}

TEST_F(EditorInput, AnInactiveFiltersCurveTakesNoMouseEdits)
{
    auto &panel = *editor->filterPanels[0];
    auto &curve = *panel.curve;
    auto &node = editor->patchCopy.filterNodes[0];
    const auto at = centreOf(curve);
    const juce::ModifierKeys left{juce::ModifierKeys::leftButtonModifier};

    struct Gesture
    {
        const char *name;
        std::function<void()> run;
    } gestures[]{
        {"a drag",
         [&] {
             clock += 1000;
             mouse(at);
             mouse(at, left);
             mouse(at + juce::Point<float>(60.f, 40.f), left);
             mouse(at + juce::Point<float>(120.f, 60.f), left);
             mouse(at + juce::Point<float>(120.f, 60.f));
         }},
        {"a double click",
         [&] {
             clock += 1000;
             for (int i = 0; i < 2; ++i)
             {
                 mouse(at, left);
                 mouse(at);
             }
         }},
        {"the wheel",
         [&] {
             mouse(at);
             juce::MouseWheelDetails wheel{};
             wheel.deltaY = 0.5f;
             peer().handleMouseWheel(juce::MouseInputSource::InputSourceType::mouse, at, clock += 20, wheel);
         }},
    };
    auto editsOfTheFilter = [&](const std::vector<ToAudio> &sent) {
        return std::count_if(sent.begin(), sent.end(), [&](const ToAudio &m) {
            return m.id == node.cutoff.meta.id || m.id == node.resonance.meta.id;
        });
    };

    // Active, a drag edits: the events do reach the curve.
    drainToAudio();
    gestures[0].run();
    EXPECT_GT(editsOfTheFilter(drainToAudio()), 2);

    click(*panel.toggleButton);
    ASSERT_LT(node.active.value, 0.5f);
    ASSERT_FALSE(curve.isEnabled());
    for (const auto &g : gestures)
    {
        SCOPED_TRACE(g.name);
        drainToAudio();
        const float cutoff = node.cutoff.value, resonance = node.resonance.value;
        g.run();
        ovk::jucegui::test::pumpMessages();
        EXPECT_EQ(editsOfTheFilter(drainToAudio()), 0);
        EXPECT_FLOAT_EQ(node.cutoff.value, cutoff);
        EXPECT_FLOAT_EQ(node.resonance.value, resonance);
    }
}

TEST_F(EditorInput, NoValueBubbleOutlivesItsReason)
{
    auto &res = *editor->filterPanels[0]->resonanceKnob;
    auto &cutoff = *editor->filterPanels[0]->cutoffKnob;

    struct Case
    {
        const char *what;
        std::function<void()> run;
    } cases[]{
        // The edit's own bubble; in both the knob gets the keys back as the menu closes.
        {"a value typed into a knob's menu", [&] { typeIn(res, "50"); }},
        {"a knob's menu closed with Escape",
         [&] {
             auto *field = openMenuOf(res);
             ASSERT_NE(field, nullptr);
             mouse(centreOf(*field));
             closeMenuWith(juce::KeyPress::escapeKey);
         }},
        {"a preset load",
         [&] {
             restOn(cutoff);
             ASSERT_TRUE(bubbleShown());
             choose(editor->mainMenu(), {"Reset to Init"});
         }},
        {"a skin change",
         [&] {
             restOn(cutoff);
             ASSERT_TRUE(bubbleShown());
             choose(editor->mainMenu(), {"User Interface", "Light Mode"});
         }},
        // Last: the host window is not resized here, so the zoomed editor no longer fits it.
        // The keys' rest, not the pointer's: rescaling the window under a still pointer
        // ends a pointer's rest by itself.
        {"a zoom change",
         [&] {
             tabAndRest(cutoff, res);
             ASSERT_TRUE(bubbleShown());
             choose(editor->mainMenu(), {"User Interface", "Zoom 110%"});
         }},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.what);
        c.run();
        ovk::jucegui::test::pumpMessages();
        EXPECT_FALSE(bubbleShown()) << "right after";
        // Nor does one come up by itself once the pointer rests on no control.
        mouse(background);
        hoverTicks(25);
        EXPECT_FALSE(bubbleShown()) << "a while later";
    }
}
} // namespace
