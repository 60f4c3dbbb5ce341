/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 *
 * Context menus shared between host and plug-in: each side can add items to
 * the other's menu for a target (the whole plug-in or one parameter).
 */
#pragma once

#include <stdbool.h>
#include <stdint.h>

#include "../id.h"
#include "../macros.h"
#include "../plugin.h"

CLAP_EXTERN_C_BEGIN

static const CLAP_CONSTEXPR char CLAP_EXT_CONTEXT_MENU[] = "clap.context-menu/1";
/* The id used while the extension was a draft. */
static const CLAP_CONSTEXPR char CLAP_EXT_CONTEXT_MENU_COMPAT[] = "clap.context-menu.draft/0";

enum
{
    CLAP_CONTEXT_MENU_TARGET_KIND_GLOBAL = 0,
    CLAP_CONTEXT_MENU_TARGET_KIND_PARAM = 1,
};

typedef struct clap_context_menu_target
{
    uint32_t kind;
    clap_id id; /* the parameter id for a parameter target */
} clap_context_menu_target_t;

/* Item kinds; each names the record add_item expects. */
enum
{
    CLAP_CONTEXT_MENU_ITEM_ENTRY = 0,         /* clap_context_menu_entry_t */
    CLAP_CONTEXT_MENU_ITEM_CHECK_ENTRY = 1,   /* clap_context_menu_check_entry_t */
    CLAP_CONTEXT_MENU_ITEM_SEPARATOR = 2,     /* no record */
    CLAP_CONTEXT_MENU_ITEM_BEGIN_SUBMENU = 3, /* clap_context_menu_submenu_t */
    CLAP_CONTEXT_MENU_ITEM_END_SUBMENU = 4,   /* no record */
    CLAP_CONTEXT_MENU_ITEM_TITLE = 5,         /* clap_context_menu_item_title_t */
};
typedef uint32_t clap_context_menu_item_kind_t;

typedef struct clap_context_menu_entry
{
    const char *label;
    bool is_enabled;
    clap_id action_id;
} clap_context_menu_entry_t;

typedef struct clap_context_menu_check_entry
{
    const char *label;
    bool is_enabled;
    bool is_checked;
    clap_id action_id;
} clap_context_menu_check_entry_t;

typedef struct clap_context_menu_item_title
{
    const char *title;
    bool is_enabled;
} clap_context_menu_item_title_t;

typedef struct clap_context_menu_submenu
{
    const char *label;
    bool is_enabled;
} clap_context_menu_submenu_t;

/* Collects the items of one menu. */
typedef struct clap_context_menu_builder
{
    void *ctx;
    bool(CLAP_ABI *add_item)(const struct clap_context_menu_builder *builder, clap_context_menu_item_kind_t item_kind,
                             const void *item_data);
    bool(CLAP_ABI *supports)(const struct clap_context_menu_builder *builder, clap_context_menu_item_kind_t item_kind);
} clap_context_menu_builder_t;

/* Main thread. */
typedef struct clap_plugin_context_menu
{
    bool(CLAP_ABI *populate)(const clap_plugin_t *plugin, const clap_context_menu_target_t *target,
                             const clap_context_menu_builder_t *builder);
    bool(CLAP_ABI *perform)(const clap_plugin_t *plugin, const clap_context_menu_target_t *target, clap_id action_id);
} clap_plugin_context_menu_t;

/* Main thread. */
typedef struct clap_host_context_menu
{
    /* Adds the host's items for the target to the plug-in's menu. */
    bool(CLAP_ABI *populate)(const clap_host_t *host, const clap_context_menu_target_t *target,
                             const clap_context_menu_builder_t *builder);
    /* Runs one of the host's items. */
    bool(CLAP_ABI *perform)(const clap_host_t *host, const clap_context_menu_target_t *target, clap_id action_id);
    bool(CLAP_ABI *can_popup)(const clap_host_t *host);
    /* Lets the host show its own menu for the target; coordinates in the
     * plug-in window. */
    bool(CLAP_ABI *popup)(const clap_host_t *host, const clap_context_menu_target_t *target, int32_t screen_index,
                          int32_t x, int32_t y);
} clap_host_context_menu_t;

CLAP_EXTERN_C_END
