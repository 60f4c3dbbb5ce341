/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <plenna/testhost/host-window.h>
#include <plenna/testhost/plugin-instance.h>
#include <plenna/testhost/test-host.h>

#include "../presets/temp_home.h"
#include "ovk/clap_juce_shim/clap_juce_shim_impl.h"
#include "plugin-clap.h"
#include "ui/plugin-editor.h"

namespace plenna_test
{
/**
 * The plug-in built into the test, initialised on a quiet test host, with a host
 * window of 960 x 693 for its editor; tests reach the plug-in object itself too.
 */
class PluginInWindow : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        std::string error;
        window = plenna::testhost::HostWindow::open(960, 693, &error);
        ASSERT_TRUE(window) << error;
        host.setLogEcho(false);
        const auto *record = quorvel::plenna::clapimpl::makePlugin(host.clapHost());
        plenna = static_cast<quorvel::plenna::clapimpl::Plenna *>(
            static_cast<clap::helpers::PluginCore *>(record->plugin_data));
        instance = std::make_unique<plenna::testhost::PluginInstance>(host, record);
        ASSERT_TRUE(instance->init());
        gui = instance->extension<clap_plugin_gui_t>(CLAP_EXT_GUI);
        ASSERT_TRUE(gui);
    }

    quorvel::plenna::ui::PluginEditor &editor() const
    {
        return dynamic_cast<quorvel::plenna::ui::PluginEditor &>(*plenna->shim->impl->editor);
    }

    // The editor keeps its zoom and skin in the user folder: each test gets its own.
    TempHome home;
    plenna::testhost::TestHost host;
    std::unique_ptr<plenna::testhost::HostWindow> window;
    quorvel::plenna::clapimpl::Plenna *plenna{nullptr};
    std::unique_ptr<plenna::testhost::PluginInstance> instance;
    const clap_plugin_gui_t *gui{nullptr};
};
} // namespace plenna_test
