/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
// A host built against the official headers reads our records byte by byte:
// every size and offset below is the x86-64 System V layout of CLAP 1.2.6.
#include <clap/clap.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <type_traits>

// Defined in abi_c_compat.c. If that C file is not compiled and linked, this test binary fails to
// link.
extern "C" size_t plenna_abi_c_param_info_size(void);

// These are compile-time checks: a layout change stops the build, and the stringized type name
// goes into the message.
#define PIN_SIZE(type, bytes) static_assert(sizeof(type) == (bytes), #type " size")
// offsetof gives a field's byte offset from the start of the record.
#define PIN_OFFSET(type, field, bytes) static_assert(offsetof(type, field) == (bytes), #type "." #field)

// Three 4-byte fields back to back: major at 0, minor at 4, revision at 8.
PIN_SIZE(clap_version_t, 12);
PIN_OFFSET(clap_version_t, minor, 4);
PIN_OFFSET(clap_version_t, revision, 8);
// Ids are 32-bit, and the invalid id has all bits set.
static_assert(sizeof(clap_id) == 4 && CLAP_INVALID_ID == 0xFFFFFFFFu);
// Beat and second times are 64-bit fixed point with 2^31 units per beat or second, so 1.5 beats is
// 3221225472.
static_assert(sizeof(clap_beattime) == 8 && CLAP_BEATTIME_FACTOR == 2147483648LL);
static_assert(sizeof(clap_sectime) == 8 && CLAP_SECTIME_FACTOR == 2147483648LL);
// These buffer sizes fix the offsets of the text fields, as traced for clap_param_info_t below.
static_assert(CLAP_NAME_SIZE == 256 && CLAP_PATH_SIZE == 1024);

// The 12-byte version is padded to 16 so the first function pointer is 8-aligned. Three pointers
// then end at 40.
PIN_SIZE(clap_plugin_entry_t, 40);
PIN_OFFSET(clap_plugin_entry_t, init, 16);
PIN_OFFSET(clap_plugin_entry_t, deinit, 24);
PIN_OFFSET(clap_plugin_entry_t, get_factory, 32);

PIN_SIZE(clap_plugin_factory_t, 24);
PIN_OFFSET(clap_plugin_factory_t, get_plugin_descriptor, 8);
PIN_OFFSET(clap_plugin_factory_t, create_plugin, 16);

// After the padded version, nine string pointers from 16 to 80 make 88 bytes.
PIN_SIZE(clap_plugin_descriptor_t, 88);
PIN_OFFSET(clap_plugin_descriptor_t, id, 16);
PIN_OFFSET(clap_plugin_descriptor_t, name, 24);
PIN_OFFSET(clap_plugin_descriptor_t, vendor, 32);
PIN_OFFSET(clap_plugin_descriptor_t, url, 40);
PIN_OFFSET(clap_plugin_descriptor_t, manual_url, 48);
PIN_OFFSET(clap_plugin_descriptor_t, support_url, 56);
PIN_OFFSET(clap_plugin_descriptor_t, version, 64);
PIN_OFFSET(clap_plugin_descriptor_t, description, 72);
PIN_OFFSET(clap_plugin_descriptor_t, features, 80);

// Also asserted from the C side. A descriptor pointer at 0 is followed by plugin_data and ten
// function pointers, 8 bytes each.
PIN_SIZE(clap_plugin_t, 96);
PIN_OFFSET(clap_plugin_t, plugin_data, 8);
PIN_OFFSET(clap_plugin_t, init, 16);
PIN_OFFSET(clap_plugin_t, destroy, 24);
PIN_OFFSET(clap_plugin_t, activate, 32);
PIN_OFFSET(clap_plugin_t, deactivate, 40);
PIN_OFFSET(clap_plugin_t, start_processing, 48);
PIN_OFFSET(clap_plugin_t, stop_processing, 56);
PIN_OFFSET(clap_plugin_t, reset, 64);
PIN_OFFSET(clap_plugin_t, process, 72);
PIN_OFFSET(clap_plugin_t, get_extension, 80);
PIN_OFFSET(clap_plugin_t, on_main_thread, 88);

// The padded version sits at 0, then host_data and pointers follow, 8 bytes apart.
PIN_SIZE(clap_host_t, 88);
PIN_OFFSET(clap_host_t, host_data, 16);
PIN_OFFSET(clap_host_t, name, 24);
PIN_OFFSET(clap_host_t, vendor, 32);
PIN_OFFSET(clap_host_t, url, 40);
PIN_OFFSET(clap_host_t, version, 48);
PIN_OFFSET(clap_host_t, get_extension, 56);
PIN_OFFSET(clap_host_t, request_restart, 64);
PIN_OFFSET(clap_host_t, request_process, 72);
PIN_OFFSET(clap_host_t, request_callback, 80);

// Every event starts with this 16-byte header, so every payload field below starts at 16 or later.
PIN_SIZE(clap_event_header_t, 16);
PIN_OFFSET(clap_event_header_t, time, 4);
PIN_OFFSET(clap_event_header_t, space_id, 8);
PIN_OFFSET(clap_event_header_t, type, 10);
PIN_OFFSET(clap_event_header_t, flags, 12);

// key at 24 is followed by padding up to 32, where the 8-byte velocity must start.
PIN_SIZE(clap_event_note_t, 40);
PIN_OFFSET(clap_event_note_t, note_id, 16);
PIN_OFFSET(clap_event_note_t, port_index, 20);
PIN_OFFSET(clap_event_note_t, channel, 22);
PIN_OFFSET(clap_event_note_t, key, 24);
PIN_OFFSET(clap_event_note_t, velocity, 32);

PIN_SIZE(clap_event_note_expression_t, 40);
PIN_OFFSET(clap_event_note_expression_t, expression_id, 16);
PIN_OFFSET(clap_event_note_expression_t, note_id, 20);
PIN_OFFSET(clap_event_note_expression_t, port_index, 24);
PIN_OFFSET(clap_event_note_expression_t, channel, 26);
PIN_OFFSET(clap_event_note_expression_t, key, 28);
// value lands on 32, the first 8-aligned offset after key.
PIN_OFFSET(clap_event_note_expression_t, value, 32);

// 4 bytes of padding after param_id put the cookie pointer on 24, and value ends the record at 56.
PIN_SIZE(clap_event_param_value_t, 56);
PIN_OFFSET(clap_event_param_value_t, param_id, 16);
PIN_OFFSET(clap_event_param_value_t, cookie, 24);
PIN_OFFSET(clap_event_param_value_t, note_id, 32);
PIN_OFFSET(clap_event_param_value_t, port_index, 36);
PIN_OFFSET(clap_event_param_value_t, channel, 38);
PIN_OFFSET(clap_event_param_value_t, key, 40);
PIN_OFFSET(clap_event_param_value_t, value, 48);

// Same field layout as a value event, with amount in place of value.
PIN_SIZE(clap_event_param_mod_t, 56);
PIN_OFFSET(clap_event_param_mod_t, cookie, 24);
PIN_OFFSET(clap_event_param_mod_t, amount, 48);

// The header plus one 4-byte id: no field needs 8-byte alignment, so there is no tail padding.
PIN_SIZE(clap_event_param_gesture_t, 20);
PIN_OFFSET(clap_event_param_gesture_t, param_id, 16);

// Also asserted from C. Eight 8-byte time fields run from 24 to 88. bar_start at 88 is followed by
// a 4-byte bar number and two 2-byte signature fields, ending at 104.
PIN_SIZE(clap_event_transport_t, 104);
PIN_OFFSET(clap_event_transport_t, flags, 16);
PIN_OFFSET(clap_event_transport_t, song_pos_beats, 24);
PIN_OFFSET(clap_event_transport_t, song_pos_seconds, 32);
PIN_OFFSET(clap_event_transport_t, tempo, 40);
PIN_OFFSET(clap_event_transport_t, tempo_inc, 48);
PIN_OFFSET(clap_event_transport_t, loop_start_beats, 56);
PIN_OFFSET(clap_event_transport_t, loop_end_beats, 64);
PIN_OFFSET(clap_event_transport_t, loop_start_seconds, 72);
PIN_OFFSET(clap_event_transport_t, loop_end_seconds, 80);
PIN_OFFSET(clap_event_transport_t, bar_start, 88);
PIN_OFFSET(clap_event_transport_t, bar_number, 96);
PIN_OFFSET(clap_event_transport_t, tsig_num, 100);
PIN_OFFSET(clap_event_transport_t, tsig_denom, 102);

// The 2-byte port_index at 16 and the 3 data bytes end at 21, and padding rounds the record to 24.
PIN_SIZE(clap_event_midi_t, 24);
PIN_OFFSET(clap_event_midi_t, port_index, 16);
PIN_OFFSET(clap_event_midi_t, data, 18);
PIN_SIZE(clap_event_midi_sysex_t, 40);
// Padding after port_index puts the buffer pointer on 24.
PIN_OFFSET(clap_event_midi_sysex_t, buffer, 24);
PIN_OFFSET(clap_event_midi_sysex_t, size, 32);
// Four 4-byte words from 20 give 36 bytes. No field is 8-aligned, so there is no padding.
PIN_SIZE(clap_event_midi2_t, 36);
PIN_OFFSET(clap_event_midi2_t, data, 20);

PIN_SIZE(clap_input_events_t, 24);
PIN_OFFSET(clap_input_events_t, size, 8);
PIN_OFFSET(clap_input_events_t, get, 16);
PIN_SIZE(clap_output_events_t, 16);
PIN_OFFSET(clap_output_events_t, try_push, 8);

// Two pointers and two 4-byte counts come first, then the 8-byte constant_mask at 24.
PIN_SIZE(clap_audio_buffer_t, 32);
PIN_OFFSET(clap_audio_buffer_t, data64, 8);
PIN_OFFSET(clap_audio_buffer_t, channel_count, 16);
PIN_OFFSET(clap_audio_buffer_t, latency, 20);
PIN_OFFSET(clap_audio_buffer_t, constant_mask, 24);

PIN_SIZE(clap_process_t, 64);
PIN_OFFSET(clap_process_t, frames_count, 8);
PIN_OFFSET(clap_process_t, transport, 16);
PIN_OFFSET(clap_process_t, audio_inputs, 24);
PIN_OFFSET(clap_process_t, audio_outputs, 32);
// The two port counts share the 8 bytes at 40, which keeps in_events 8-aligned.
PIN_OFFSET(clap_process_t, audio_inputs_count, 40);
PIN_OFFSET(clap_process_t, audio_outputs_count, 44);
PIN_OFFSET(clap_process_t, in_events, 48);
PIN_OFFSET(clap_process_t, out_events, 56);
static_assert(std::is_same_v<clap_process_status, int32_t>);

PIN_SIZE(clap_istream_t, 16);
PIN_OFFSET(clap_istream_t, read, 8);
PIN_SIZE(clap_ostream_t, 16);
PIN_OFFSET(clap_ostream_t, write, 8);

// A 4-byte id is followed by a 256-byte name from 4 to 260. port_type at 272 is 8-aligned after
// the two 4-byte fields.
PIN_SIZE(clap_audio_port_info_t, 288);
PIN_OFFSET(clap_audio_port_info_t, name, 4);
PIN_OFFSET(clap_audio_port_info_t, flags, 260);
PIN_OFFSET(clap_audio_port_info_t, channel_count, 264);
PIN_OFFSET(clap_audio_port_info_t, port_type, 272);
PIN_OFFSET(clap_audio_port_info_t, in_place_pair, 280);
PIN_SIZE(clap_plugin_audio_ports_t, 16);
PIN_SIZE(clap_host_audio_ports_t, 16);
PIN_SIZE(clap_plugin_audio_ports_activation_t, 16);
PIN_OFFSET(clap_plugin_audio_ports_activation_t, set_active, 8);

// 268 is three 4-byte fields plus a 256-byte name, with no 8-byte field to pad for.
PIN_SIZE(clap_note_port_info_t, 268);
PIN_OFFSET(clap_note_port_info_t, supported_dialects, 4);
PIN_OFFSET(clap_note_port_info_t, preferred_dialect, 8);
PIN_OFFSET(clap_note_port_info_t, name, 12);
PIN_SIZE(clap_plugin_note_ports_t, 16);
PIN_SIZE(clap_host_note_ports_t, 16);

// 16 + 256 puts module at 272, and 272 + 1024 puts min_value at 1296. Three 8-byte values then end
// at 1320; the test below compares this size with the C side.
PIN_SIZE(clap_param_info_t, 1320);
PIN_OFFSET(clap_param_info_t, flags, 4);
PIN_OFFSET(clap_param_info_t, cookie, 8);
PIN_OFFSET(clap_param_info_t, name, 16);
PIN_OFFSET(clap_param_info_t, module, 272);
PIN_OFFSET(clap_param_info_t, min_value, 1296);
PIN_OFFSET(clap_param_info_t, max_value, 1304);
PIN_OFFSET(clap_param_info_t, default_value, 1312);
PIN_SIZE(clap_plugin_params_t, 48);
PIN_OFFSET(clap_plugin_params_t, get_info, 8);
PIN_OFFSET(clap_plugin_params_t, get_value, 16);
PIN_OFFSET(clap_plugin_params_t, value_to_text, 24);
PIN_OFFSET(clap_plugin_params_t, text_to_value, 32);
PIN_OFFSET(clap_plugin_params_t, flush, 40);
PIN_SIZE(clap_host_params_t, 24);
PIN_OFFSET(clap_host_params_t, clear, 8);
PIN_OFFSET(clap_host_params_t, request_flush, 16);

PIN_SIZE(clap_plugin_state_t, 16);
PIN_OFFSET(clap_plugin_state_t, load, 8);
PIN_SIZE(clap_host_state_t, 8);

// Every member of the window union sits at the same offset, 8, after the api pointer.
PIN_SIZE(clap_window_t, 16);
PIN_OFFSET(clap_window_t, cocoa, 8);
PIN_OFFSET(clap_window_t, x11, 8);
PIN_OFFSET(clap_window_t, win32, 8);
PIN_OFFSET(clap_window_t, ptr, 8);
// The X11 window id is 8 bytes on this ABI.
static_assert(sizeof(clap_xwnd) == 8);
// Three one-byte flags sit at 0 to 2, then padding makes the 4-byte ratio fields start at 4.
PIN_SIZE(clap_gui_resize_hints_t, 12);
PIN_OFFSET(clap_gui_resize_hints_t, can_resize_vertically, 1);
PIN_OFFSET(clap_gui_resize_hints_t, preserve_aspect_ratio, 2);
PIN_OFFSET(clap_gui_resize_hints_t, aspect_ratio_width, 4);
PIN_OFFSET(clap_gui_resize_hints_t, aspect_ratio_height, 8);
// Fifteen function pointers, 8 bytes each.
PIN_SIZE(clap_plugin_gui_t, 120);
PIN_OFFSET(clap_plugin_gui_t, get_preferred_api, 8);
PIN_OFFSET(clap_plugin_gui_t, create, 16);
PIN_OFFSET(clap_plugin_gui_t, destroy, 24);
PIN_OFFSET(clap_plugin_gui_t, set_scale, 32);
PIN_OFFSET(clap_plugin_gui_t, get_size, 40);
PIN_OFFSET(clap_plugin_gui_t, can_resize, 48);
PIN_OFFSET(clap_plugin_gui_t, get_resize_hints, 56);
PIN_OFFSET(clap_plugin_gui_t, adjust_size, 64);
PIN_OFFSET(clap_plugin_gui_t, set_size, 72);
PIN_OFFSET(clap_plugin_gui_t, set_parent, 80);
PIN_OFFSET(clap_plugin_gui_t, set_transient, 88);
PIN_OFFSET(clap_plugin_gui_t, suggest_title, 96);
PIN_OFFSET(clap_plugin_gui_t, show, 104);
PIN_OFFSET(clap_plugin_gui_t, hide, 112);
PIN_SIZE(clap_host_gui_t, 40);
PIN_OFFSET(clap_host_gui_t, request_resize, 8);
PIN_OFFSET(clap_host_gui_t, request_show, 16);
PIN_OFFSET(clap_host_gui_t, request_hide, 24);
PIN_OFFSET(clap_host_gui_t, closed, 32);

PIN_SIZE(clap_plugin_latency_t, 8);
PIN_SIZE(clap_host_latency_t, 8);

PIN_SIZE(clap_plugin_timer_support_t, 8);
PIN_SIZE(clap_host_timer_support_t, 16);
PIN_OFFSET(clap_host_timer_support_t, unregister_timer, 8);
PIN_SIZE(clap_plugin_posix_fd_support_t, 8);
PIN_SIZE(clap_host_posix_fd_support_t, 24);
PIN_OFFSET(clap_host_posix_fd_support_t, modify_fd, 8);
PIN_OFFSET(clap_host_posix_fd_support_t, unregister_fd, 16);
static_assert(std::is_same_v<clap_posix_fd_flags_t, uint32_t>);

PIN_SIZE(clap_host_log_t, 8);
static_assert(std::is_same_v<clap_log_severity, int32_t>);
PIN_SIZE(clap_host_thread_check_t, 16);
PIN_OFFSET(clap_host_thread_check_t, is_audio_thread, 8);

PIN_SIZE(clap_context_menu_target_t, 8);
PIN_OFFSET(clap_context_menu_target_t, id, 4);
// A label pointer, a one-byte flag at 8, then action_id aligned to 12.
PIN_SIZE(clap_context_menu_entry_t, 16);
PIN_OFFSET(clap_context_menu_entry_t, is_enabled, 8);
PIN_OFFSET(clap_context_menu_entry_t, action_id, 12);
PIN_SIZE(clap_context_menu_check_entry_t, 16);
// is_checked sits right after is_enabled at 9, and both share the padding before action_id.
PIN_OFFSET(clap_context_menu_check_entry_t, is_checked, 9);
PIN_OFFSET(clap_context_menu_check_entry_t, action_id, 12);
PIN_SIZE(clap_context_menu_item_title_t, 16);
PIN_SIZE(clap_context_menu_submenu_t, 16);
PIN_SIZE(clap_context_menu_builder_t, 24);
PIN_OFFSET(clap_context_menu_builder_t, add_item, 8);
PIN_OFFSET(clap_context_menu_builder_t, supports, 16);
PIN_SIZE(clap_plugin_context_menu_t, 16);
PIN_SIZE(clap_host_context_menu_t, 32);
PIN_OFFSET(clap_host_context_menu_t, can_popup, 16);
PIN_OFFSET(clap_host_context_menu_t, popup, 24);

PIN_SIZE(clap_plugin_info_as_vst3_t, 24);
PIN_OFFSET(clap_plugin_info_as_vst3_t, componentId, 8);
PIN_OFFSET(clap_plugin_info_as_vst3_t, features, 16);
PIN_SIZE(clap_plugin_factory_as_vst3_t, 32);
PIN_OFFSET(clap_plugin_factory_as_vst3_t, vendor_url, 8);
PIN_OFFSET(clap_plugin_factory_as_vst3_t, email_contact, 16);
PIN_OFFSET(clap_plugin_factory_as_vst3_t, get_vst3_info, 24);
PIN_SIZE(clap_plugin_as_vst3_t, 16);
PIN_OFFSET(clap_plugin_as_vst3_t, supportedNoteExpressions, 8);

// Two 5-byte character arrays with no padding, since nothing needs alignment.
PIN_SIZE(clap_plugin_info_as_auv2_t, 10);
PIN_OFFSET(clap_plugin_info_as_auv2_t, au_subt, 5);
PIN_SIZE(clap_plugin_factory_as_auv2_t, 24);
PIN_OFFSET(clap_plugin_factory_as_auv2_t, manufacturer_name, 8);
PIN_OFFSET(clap_plugin_factory_as_auv2_t, get_auv2_info, 16);

namespace
{

// Values a host compares against; a typo here makes the host ignore us.
struct IdCase
{
    // The value from the headers and the text it must equal.
    const char *actual;
    const char *expected;
};

// Identifier texts are compared character by character. Some extensions appear under both a
// current name and a compat name.
TEST(ClapAbi, IdentifierTextsAndNumbers)
{
    const IdCase cases[] = {
        {CLAP_PLUGIN_FACTORY_ID, "clap.plugin-factory"},
        {CLAP_PLUGIN_FACTORY_INFO_VST3, "clap.plugin-factory-info-as-vst3/0"},
        {CLAP_PLUGIN_FACTORY_INFO_AUV2, "clap.plugin-factory-info-as-auv2.draft0"},
        {CLAP_PLUGIN_AS_VST3, "clap.plugin-info-as-vst3/0"},
        {CLAP_EXT_AUDIO_PORTS, "clap.audio-ports"},
        {CLAP_EXT_AUDIO_PORTS_ACTIVATION, "clap.audio-ports-activation/2"},
        {CLAP_EXT_AUDIO_PORTS_ACTIVATION_COMPAT, "clap.audio-ports-activation/draft-2"},
        {CLAP_EXT_NOTE_PORTS, "clap.note-ports"},
        {CLAP_EXT_PARAMS, "clap.params"},
        {CLAP_EXT_STATE, "clap.state"},
        {CLAP_EXT_GUI, "clap.gui"},
        {CLAP_EXT_LATENCY, "clap.latency"},
        {CLAP_EXT_TIMER_SUPPORT, "clap.timer-support"},
        {CLAP_EXT_POSIX_FD_SUPPORT, "clap.posix-fd-support"},
        {CLAP_EXT_LOG, "clap.log"},
        {CLAP_EXT_THREAD_CHECK, "clap.thread-check"},
        {CLAP_EXT_CONTEXT_MENU, "clap.context-menu/1"},
        {CLAP_EXT_CONTEXT_MENU_COMPAT, "clap.context-menu.draft/0"},
        {CLAP_PORT_STEREO, "stereo"},
        {CLAP_PORT_MONO, "mono"},
        {CLAP_WINDOW_API_X11, "x11"},
        {CLAP_WINDOW_API_WAYLAND, "wayland"},
        {CLAP_WINDOW_API_WIN32, "win32"},
        {CLAP_WINDOW_API_COCOA, "cocoa"},
    };
    for (const auto &c : cases)
        EXPECT_STREQ(c.actual, c.expected);

    EXPECT_EQ(CLAP_VERSION.major, 1u);
    EXPECT_EQ(CLAP_VERSION.minor, 2u);
    EXPECT_EQ(CLAP_VERSION.revision, 6u);
    EXPECT_TRUE(clap_version_is_compatible(CLAP_VERSION));
    // A version below 1.0 is not compatible.
    EXPECT_FALSE(clap_version_is_compatible(clap_version_t{0, 9, 0}));
    // These macros compare CLAP_VERSION with the given numbers.
    EXPECT_TRUE(CLAP_VERSION_GE(1, 2, 0));
    EXPECT_TRUE(CLAP_VERSION_LT(1, 3, 0));

    // Event types, statuses and flags travel as numbers, so their values are pinned as well as
    // their names.
    EXPECT_EQ(CLAP_EVENT_PARAM_VALUE, 5);
    EXPECT_EQ(CLAP_EVENT_TRANSPORT, 9);
    EXPECT_EQ(CLAP_EVENT_MIDI2, 12);
    EXPECT_EQ(CLAP_PROCESS_ERROR, 0);
    EXPECT_EQ(CLAP_PROCESS_SLEEP, 4);
    EXPECT_EQ(CLAP_PARAM_IS_AUTOMATABLE, 1 << 5);
    EXPECT_EQ(CLAP_PARAM_IS_ENUM, 1 << 16);
    // The two rescan flags are bits 0 and 1, so their union is 3.
    EXPECT_EQ(CLAP_PARAM_RESCAN_VALUES | CLAP_PARAM_RESCAN_TEXT, 3);
    EXPECT_EQ(CLAP_TRANSPORT_IS_PLAYING, 1 << 4);
    EXPECT_EQ(CLAP_LOG_HOST_MISBEHAVING, 5);
    EXPECT_EQ(CLAP_POSIX_FD_ERROR, 4);
    EXPECT_EQ(CLAP_CONTEXT_MENU_ITEM_TITLE, 5);
}

TEST(ClapAbi, CTranslationUnitSeesTheSameLayout)
{
    // A size from the C compiler must match the C++ one, which shows that both see the same
    // record.
    EXPECT_EQ(plenna_abi_c_param_info_size(), sizeof(clap_param_info_t));
}

} // namespace
