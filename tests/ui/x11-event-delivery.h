/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

namespace plenna_test
{
/**
 * Lets JUCE handle every X event the server has sent it by now (focus changes among
 * them), as a host's descriptor callback does, then runs the messages that queued.
 * Events Xlib has already read during a round trip leave the connection idle, so
 * waiting for it to become readable would not do. Message thread only.
 */
void deliverXEvents();
} // namespace plenna_test
