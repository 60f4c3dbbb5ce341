/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 *
 * Compiler glue shared by every CLAP declaration: export attribute, calling
 * convention and constant qualifiers that work from both C and C++.
 */
#pragma once

#if defined(_WIN32)
#define CLAP_EXPORT __declspec(dllexport)
#else
#define CLAP_EXPORT __attribute__((visibility("default")))
#endif

/* The ABI pins the C calling convention; on x86-64 Linux that is the default
 * System V one, so the marker is empty there. */
#if defined(_WIN32) && defined(_M_IX86)
#define CLAP_ABI __cdecl
#else
#define CLAP_ABI
#endif

#ifdef __cplusplus
#define CLAP_CONSTEXPR constexpr
#define CLAP_NODISCARD [[nodiscard]]
#else
#define CLAP_CONSTEXPR
#define CLAP_NODISCARD
#endif

#ifdef __cplusplus
#define CLAP_EXTERN_C_BEGIN extern "C" {
#define CLAP_EXTERN_C_END }
#else
#define CLAP_EXTERN_C_BEGIN
#define CLAP_EXTERN_C_END
#endif
