/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <pluginterfaces/base/funknown.h>

namespace clapvst3
{
/** queryInterface for an object that offers one interface besides FUnknown. */
template <typename Interface>
Steinberg::tresult queryOne(Interface *self, const Steinberg::TUID iid, void **obj)
{
    using namespace Steinberg;
    if (FUnknownPrivate::iidEqual(iid, FUnknown::iid) || FUnknownPrivate::iidEqual(iid, Interface::iid))
    {
        self->addRef();
        *obj = self;
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}
} // namespace clapvst3
