/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "vst3-test-host.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace plenna_tests
{
using namespace Steinberg;

// RTLD_NOW resolves every symbol at load time, so a missing symbol fails here rather than partway
// through a test. ModuleEntry must exist and return true before the factory is fetched. Any
// failure throws an error that includes the path.
Vst3Module::Vst3Module(const std::string &path)
{
    library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library)
        throw std::runtime_error(fmt::format("cannot open {}: {}", path, dlerror()));
    auto entry = reinterpret_cast<bool (*)(void *)>(dlsym(library, "ModuleEntry"));
    auto getFactory = reinterpret_cast<IPluginFactory *(*)()>(dlsym(library, "GetPluginFactory"));
    if (!entry || !getFactory || !entry(library))
        throw std::runtime_error("no VST3 module entry in " + path);
    // The base factory is released once it has been queried; pluginFactory is the pointer the
    // destructor releases.
    IPluginFactory *base = getFactory();
    pluginFactory = query<IPluginFactory3>(base);
    if (base)
        base->release();
    if (!pluginFactory)
        throw std::runtime_error("no IPluginFactory3 in " + path);
}

// Undoes the constructor in reverse order: the factory is released, then ModuleExit runs if the
// module has one, and the library is closed last, so no plug-in code runs after dlclose.
Vst3Module::~Vst3Module()
{
    if (pluginFactory)
        pluginFactory->release();
    if (auto exit = reinterpret_cast<bool (*)()>(dlsym(library, "ModuleExit")))
        exit();
    dlclose(library);
}

// Copies at most numBytes of what is left after the position: with 10 bytes held, position 8 and a
// request for 4, it reads 2. A request at or past the end, or a negative size, reads 0 and still
// succeeds; callers see that as the end of the stream.
tresult PLUGIN_API MemoryStream::read(void *buffer, int32 numBytes, int32 *numBytesRead)
{
    const auto n = std::max<int64>(0, std::min<int64>(numBytes, int64(bytes.size()) - position));
    std::memcpy(buffer, bytes.data() + position, size_t(n));
    position += n;
    if (numBytesRead)
        *numBytesRead = int32(n);
    return kResultOk;
}

// Writes at the position and grows the buffer when the write runs past its end, so seeking back
// and then writing replaces bytes in place. A negative size is refused.
tresult PLUGIN_API MemoryStream::write(void *buffer, int32 numBytes, int32 *numBytesWritten)
{
    if (numBytes < 0)
        return kInvalidArgument;
    if (size_t(position) + size_t(numBytes) > bytes.size())
        bytes.resize(size_t(position) + size_t(numBytes));
    std::memcpy(bytes.data() + position, buffer, size_t(numBytes));
    position += numBytes;
    if (numBytesWritten)
        *numBytesWritten = numBytes;
    return kResultOk;
}

// Set or Cur picks the base, and any other mode counts from the end. The result is clamped to
// 0..size, so seeking 5 past the end of 10 bytes lands at 10, and seeking before the start lands
// at 0.
tresult PLUGIN_API MemoryStream::seek(int64 pos, int32 mode, int64 *result)
{
    const int64 base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? position : int64(bytes.size());
    position = std::clamp<int64>(base + pos, 0, int64(bytes.size()));
    if (result)
        *result = position;
    return kResultOk;
}

tresult PLUGIN_API MemoryStream::tell(int64 *pos)
{
    if (pos)
        *pos = position;
    return kResultOk;
}

tresult PLUGIN_API MemoryStream::queryInterface(const TUID iid, void **obj)
{
    *obj = FUnknownPrivate::iidEqual(iid, IBStream::iid) || FUnknownPrivate::iidEqual(iid, FUnknown::iid)
               ? this
               : nullptr;
    return *obj ? kResultOk : kNoInterface;
}

// Points are indexed in the order they were added. An index out of range is refused and leaves the
// outputs untouched.
tresult PLUGIN_API ParamQueue::getPoint(int32 index, int32 &sampleOffset, Vst::ParamValue &value)
{
    if (index < 0 || index >= int32(points.size()))
        return kInvalidArgument;
    sampleOffset = points[size_t(index)].first;
    value = points[size_t(index)].second;
    return kResultOk;
}

// Appends without sorting or merging, so points keep the order a test added them in; the new
// point's index is the previous count.
tresult PLUGIN_API ParamQueue::addPoint(int32 sampleOffset, Vst::ParamValue value, int32 &index)
{
    index = int32(points.size());
    points.emplace_back(sampleOffset, value);
    return kResultOk;
}

// The queues and the change list answer no interface query.
tresult PLUGIN_API ParamQueue::queryInterface(const TUID, void **obj)
{
    *obj = nullptr;
    return kNoInterface;
}

// The index that addParameterData reports is then overwritten by addPoint with the point's own
// index.
void ParamChanges::add(Vst::ParamID id, int32 offset, double normalized)
{
    int32 index = 0;
    addParameterData(id, index)->addPoint(offset, normalized, index);
}

Vst::IParamValueQueue *PLUGIN_API ParamChanges::getParameterData(int32 index)
{
    return index >= 0 && index < int32(queues.size()) ? &queues[size_t(index)] : nullptr;
}

// Returns the existing queue when id already has one, so each id has at most one queue. Otherwise
// it appends a new queue and reports its index.
Vst::IParamValueQueue *PLUGIN_API ParamChanges::addParameterData(const Vst::ParamID &id, int32 &index)
{
    for (size_t i = 0; i < queues.size(); ++i)
        if (queues[i].id == id)
        {
            index = int32(i);
            return &queues[i];
        }
    // Pointers to queues stay valid while a test builds its changes: reserve generously.
    queues.reserve(64);
    index = int32(queues.size());
    queues.emplace_back().id = id;
    return &queues.back();
}

tresult PLUGIN_API ParamChanges::queryInterface(const TUID, void **obj)
{
    *obj = nullptr;
    return kNoInterface;
}

// The edit calls are stored as text in call order, such as "begin 10", "perform 10 0.25" and "end
// 10", for tests to compare directly.
tresult PLUGIN_API RecordingHandler::beginEdit(Vst::ParamID id)
{
    calls.push_back(fmt::format("begin {}", id));
    return kResultOk;
}

tresult PLUGIN_API RecordingHandler::performEdit(Vst::ParamID id, Vst::ParamValue value)
{
    calls.push_back(fmt::format("perform {} {}", id, value));
    return kResultOk;
}

tresult PLUGIN_API RecordingHandler::endEdit(Vst::ParamID id)
{
    calls.push_back(fmt::format("end {}", id));
    return kResultOk;
}

// Flags build up by OR, so two restarts with different flags both show.
tresult PLUGIN_API RecordingHandler::restartComponent(int32 flags)
{
    restartFlags |= flags;
    return kResultOk;
}

tresult PLUGIN_API RecordingHandler::queryInterface(const TUID iid, void **obj)
{
    *obj = FUnknownPrivate::iidEqual(iid, Vst::IComponentHandler::iid) ? this : nullptr;
    return *obj ? kResultOk : kNoInterface;
}

tresult PLUGIN_API RecordingHandler2::setDirty(TBool state)
{
    calls.push_back(fmt::format("dirty {}", int(state)));
    return kResultOk;
}

// Adds IComponentHandler2 on top of the interfaces the base handler answers. setDirty records into
// the same calls list, as "dirty 1" or "dirty 0".
tresult PLUGIN_API RecordingHandler2::queryInterface(const TUID iid, void **obj)
{
    if (FUnknownPrivate::iidEqual(iid, Vst::IComponentHandler2::iid))
    {
        *obj = static_cast<Vst::IComponentHandler2 *>(this);
        return kResultOk;
    }
    return RecordingHandler::queryInterface(iid, obj);
}

// Calls onTimer once for each registered timer, ignoring the stored interval. It iterates over a
// copy so a handler may register or unregister during its call, and it checks the live map so a
// handler removed earlier in the same round is skipped.
void StandInRunLoop::fireTimers()
{
    const auto copy = timers;
    for (auto &[handler, interval] : copy)
        if (timers.count(handler))
            handler->onTimer();
}

// Calls only the handlers registered for this fd that are still registered when their turn comes,
// on the same copy-then-check pattern as the timers.
void StandInRunLoop::fireFd(int fd)
{
    const auto copy = handlers;
    for (auto &[handler, handlerFd] : copy)
        if (handlerFd == fd && handlers.count(handler))
            handler->onFDIsSet(fd);
}

// One descriptor per handler: registering the same handler again replaces its fd.
tresult PLUGIN_API StandInRunLoop::registerEventHandler(Linux::IEventHandler *handler,
                                                        Linux::FileDescriptor fd)
{
    if (!handler)
        return kInvalidArgument;
    handlers[handler] = fd;
    return kResultOk;
}

// Removing a handler that is not registered gives kInvalidArgument.
tresult PLUGIN_API StandInRunLoop::unregisterEventHandler(Linux::IEventHandler *handler)
{
    return handlers.erase(handler) ? kResultOk : kInvalidArgument;
}

// A null handler or a zero interval is refused. Registering the same handler again replaces its
// interval.
tresult PLUGIN_API StandInRunLoop::registerTimer(Linux::ITimerHandler *handler, Linux::TimerInterval ms)
{
    if (!handler || ms == 0)
        return kInvalidArgument;
    timers[handler] = ms;
    return kResultOk;
}

tresult PLUGIN_API StandInRunLoop::unregisterTimer(Linux::ITimerHandler *handler)
{
    return timers.erase(handler) ? kResultOk : kInvalidArgument;
}

tresult PLUGIN_API StandInRunLoop::queryInterface(const TUID iid, void **obj)
{
    *obj =
        FUnknownPrivate::iidEqual(iid, Linux::IRunLoop::iid) || FUnknownPrivate::iidEqual(iid, FUnknown::iid)
            ? this
            : nullptr;
    return *obj ? kResultOk : kNoInterface;
}

// Text for test traces; "?" for a value outside the three states.
const char *describe(HostState state)
{
    switch (state)
    {
    case HostState::inactive:
        return "inactive";
    case HostState::activeNotProcessing:
        return "active, not processing";
    case HostState::processing:
        return "processing";
    }
    return "?";
}

// Inactive needs nothing. Otherwise the helper sets up 32-bit realtime processing at 48 kHz with
// maxBlock, activates the component, and turns processing on only for the processing state. A
// failed ASSERT ends only this helper, so the calling test goes on unless it checks for a fatal
// failure.
void bringInto(HostState state, Vst::IComponent &component, Vst::IAudioProcessor &processor, int32 maxBlock)
{
    if (state == HostState::inactive)
        return;
    Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, maxBlock, 48000};
    ASSERT_EQ(processor.setupProcessing(setup), kResultOk);
    ASSERT_EQ(component.setActive(true), kResultOk);
    ASSERT_EQ(processor.setProcessing(state == HostState::processing), kResultOk);
}
} // namespace plenna_tests
