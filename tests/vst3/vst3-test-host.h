/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

// The few host-side VST3 objects the adapter tests need: a module loader, a
// memory stream, parameter change queues, a recording component handler and a
// stand-in Linux run loop that the test drives by hand.

#include <map>
#include <string>
#include <vector>

#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>

namespace plenna_tests
{
// Objects owned by the test on the stack: counting references would only hide leaks.
#define PLENNA_TEST_UNCOUNTED                                                                                \
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }                                             \
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

/** A loaded VST3 module file: dlopen, ModuleEntry, GetPluginFactory; closed on destruction. */
class Vst3Module
{
  public:
    explicit Vst3Module(const std::string &path);
    ~Vst3Module();
    Steinberg::IPluginFactory3 *factory() const { return pluginFactory; }
    void *handle() const { return library; }

  private:
    void *library{nullptr};
    Steinberg::IPluginFactory3 *pluginFactory{nullptr};
};

class MemoryStream : public Steinberg::IBStream
{
  public:
    std::vector<char> bytes;
    Steinberg::int64 position{0};

    Steinberg::tresult PLUGIN_API read(void *buffer, Steinberg::int32 numBytes,
                                       Steinberg::int32 *numBytesRead) override;
    Steinberg::tresult PLUGIN_API write(void *buffer, Steinberg::int32 numBytes,
                                        Steinberg::int32 *numBytesWritten) override;
    Steinberg::tresult PLUGIN_API seek(Steinberg::int64 pos, Steinberg::int32 mode,
                                       Steinberg::int64 *result) override;
    Steinberg::tresult PLUGIN_API tell(Steinberg::int64 *pos) override;
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void **obj) override;
    PLENNA_TEST_UNCOUNTED
};

class ParamQueue : public Steinberg::Vst::IParamValueQueue
{
  public:
    Steinberg::Vst::ParamID id{0};
    std::vector<std::pair<Steinberg::int32, Steinberg::Vst::ParamValue>> points;

    Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    Steinberg::int32 PLUGIN_API getPointCount() override { return Steinberg::int32(points.size()); }
    Steinberg::tresult PLUGIN_API getPoint(Steinberg::int32 index, Steinberg::int32 &sampleOffset,
                                           Steinberg::Vst::ParamValue &value) override;
    Steinberg::tresult PLUGIN_API addPoint(Steinberg::int32 sampleOffset, Steinberg::Vst::ParamValue value,
                                           Steinberg::int32 &index) override;
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void **obj) override;
    PLENNA_TEST_UNCOUNTED
};

class ParamChanges : public Steinberg::Vst::IParameterChanges
{
  public:
    std::vector<ParamQueue> queues;
    /** Adds a point (normalised value) to the queue of `id`, making the queue if needed. */
    void add(Steinberg::Vst::ParamID id, Steinberg::int32 offset, double normalized);

    Steinberg::int32 PLUGIN_API getParameterCount() override { return Steinberg::int32(queues.size()); }
    Steinberg::Vst::IParamValueQueue *PLUGIN_API getParameterData(Steinberg::int32 index) override;
    Steinberg::Vst::IParamValueQueue *PLUGIN_API addParameterData(const Steinberg::Vst::ParamID &id,
                                                                  Steinberg::int32 &index) override;
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void **obj) override;
    PLENNA_TEST_UNCOUNTED
};

/** Records what the plug-in tells the host, as text lines such as "begin 10" or "perform 10 0.125". */
class RecordingHandler : public Steinberg::Vst::IComponentHandler
{
  public:
    std::vector<std::string> calls;
    Steinberg::int32 restartFlags{0};

    Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id,
                                              Steinberg::Vst::ParamValue value) override;
    Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32 flags) override;
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void **obj) override;
    PLENNA_TEST_UNCOUNTED
};

/** A RecordingHandler that also offers IComponentHandler2, recording "dirty 1" for setDirty(true). */
class RecordingHandler2 : public RecordingHandler, public Steinberg::Vst::IComponentHandler2
{
  public:
    Steinberg::tresult PLUGIN_API setDirty(Steinberg::TBool state) override;
    Steinberg::tresult PLUGIN_API requestOpenEditor(Steinberg::FIDString) override { return Steinberg::kResultFalse; }
    Steinberg::tresult PLUGIN_API startGroupEdit() override { return Steinberg::kResultFalse; }
    Steinberg::tresult PLUGIN_API finishGroupEdit() override { return Steinberg::kResultFalse; }
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void **obj) override;
    PLENNA_TEST_UNCOUNTED
};

/** A Linux run loop that runs nothing by itself: the test fires timers and descriptors. */
class StandInRunLoop : public Steinberg::Linux::IRunLoop
{
  public:
    std::map<Steinberg::Linux::ITimerHandler *, Steinberg::Linux::TimerInterval> timers;
    std::map<Steinberg::Linux::IEventHandler *, int> handlers;

    /** Calls every registered timer once (a copy of the list, as a real loop would tolerate changes). */
    void fireTimers();
    /** Calls the handlers registered for `fd`. */
    void fireFd(int fd);

    Steinberg::tresult PLUGIN_API registerEventHandler(Steinberg::Linux::IEventHandler *handler,
                                                       Steinberg::Linux::FileDescriptor fd) override;
    Steinberg::tresult PLUGIN_API unregisterEventHandler(Steinberg::Linux::IEventHandler *handler) override;
    Steinberg::tresult PLUGIN_API registerTimer(Steinberg::Linux::ITimerHandler *handler,
                                                Steinberg::Linux::TimerInterval milliseconds) override;
    Steinberg::tresult PLUGIN_API unregisterTimer(Steinberg::Linux::ITimerHandler *handler) override;
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void **obj) override;
    PLENNA_TEST_UNCOUNTED
};

/** What a host has done with an instance when it sets a value. */
enum class HostState
{
    inactive,
    activeNotProcessing,
    processing
};
inline constexpr HostState allHostStates[] = {HostState::inactive, HostState::activeNotProcessing,
                                              HostState::processing};
const char *describe(HostState state);
/**
 * Brings an initialized, inactive instance into `state` as a host does: set up for
 * 48 kHz and blocks of up to `maxBlock` frames, activated, processing switched on or off.
 */
void bringInto(HostState state, Steinberg::Vst::IComponent &component, Steinberg::Vst::IAudioProcessor &processor,
               Steinberg::int32 maxBlock);

/** Queries `Interface` from `object`; null when not offered. The caller releases. */
template <typename Interface> Interface *query(Steinberg::FUnknown *object)
{
    void *out = nullptr;
    if (!object || object->queryInterface(Interface::iid, &out) != Steinberg::kResultOk)
        return nullptr;
    return static_cast<Interface *>(out);
}
} // namespace plenna_tests
