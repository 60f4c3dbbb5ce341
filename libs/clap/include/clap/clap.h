/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 *
 * Everything of the CLAP 1.2.6 ABI this project uses, in one include.
 */
#pragma once

#include "audio-buffer.h"
#include "entry.h"
#include "events.h"
#include "fixedpoint.h"
#include "host.h"
#include "id.h"
#include "plugin.h"
#include "process.h"
#include "stream.h"
#include "string-sizes.h"
#include "version.h"

#include "factory/plugin-factory-as-auv2.h"
#include "factory/plugin-factory-as-vst3.h"
#include "factory/plugin-factory.h"

#include "ext/audio-ports-activation.h"
#include "ext/audio-ports.h"
#include "ext/context-menu.h"
#include "ext/gui.h"
#include "ext/latency.h"
#include "ext/log.h"
#include "ext/note-ports.h"
#include "ext/params.h"
#include "ext/plugin-info-as-vst3.h"
#include "ext/posix-fd-support.h"
#include "ext/state.h"
#include "ext/thread-check.h"
#include "ext/timer-support.h"
