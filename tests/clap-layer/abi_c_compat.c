/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
/* The ABI headers must stay plain C: a host written in C includes them. */
#include <clap/clap.h>

#include <stddef.h>

_Static_assert(sizeof(clap_plugin_t) == 96, "clap_plugin size as seen from C");
_Static_assert(sizeof(clap_event_transport_t) == 104, "clap_event_transport size as seen from C");
_Static_assert(offsetof(clap_window_t, x11) == 8, "clap_window union as seen from C");

/* Gives the C++ tests a way to prove this file was compiled and linked. */
size_t plenna_abi_c_param_info_size(void)
{
    return sizeof(clap_param_info_t);
}
