/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
// IAudioProcessor, and who may call the plug-in's process and flush when.
#include <algorithm>
#include <chrono>
#include <thread>

#include <pluginterfaces/vst/vstspeaker.h>

#include "ovk/plugininfra/log.h"
#include "plugin-instance.h"
#include "transport.h"

namespace clapvst3
{
using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
SpeakerArrangement arrangementFor(uint32_t channels)
{
    switch (channels)
    {
    case 1:
        return SpeakerArr::kMono;
    case 2:
        return SpeakerArr::kStereo;
    default:
        return channels < 64 ? (SpeakerArrangement(1) << channels) - 1 : 0;
    }
}

/** Zeroes every host output of a call that did not reach the plug-in. */
void silenceOutputs(ProcessData &data)
{
    for (int32 b = 0; data.outputs && b < data.numOutputs; ++b)
    {
        auto &bus = data.outputs[b];
        for (int32 c = 0; bus.channelBuffers32 && c < bus.numChannels; ++c)
            if (bus.channelBuffers32[c])
                std::fill_n(bus.channelBuffers32[c], data.numSamples, 0.f);
    }
}
} // namespace

tresult PLUGIN_API PluginInstance::setBusArrangements(SpeakerArrangement *inputs, int32 numIns,
                                                      SpeakerArrangement *outputs, int32 numOuts)
{
    return hostCallResult(
        [&]
        {
            auto matches = [](const std::vector<Bus> &list, const SpeakerArrangement *arr, int32 n)
            {
                if (n != int32(list.size()) || (n > 0 && !arr))
                    return false;
                for (int32 i = 0; i < n; ++i)
                    if (arr[i] != arrangementFor(list[size_t(i)].info.channel_count))
                        return false;
                return true;
            };
            return matches(inputBuses, inputs, numIns) && matches(outputBuses, outputs, numOuts) ? kResultTrue
                                                                                                 : kResultFalse;
        });
}

tresult PLUGIN_API PluginInstance::getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement &arr)
{
    return hostCallResult(
        [&]
        {
            auto &list = buses(dir);
            if (index < 0 || index >= int32(list.size()))
                return kInvalidArgument;
            arr = arrangementFor(list[size_t(index)].info.channel_count);
            return kResultOk;
        });
}

tresult PLUGIN_API PluginInstance::canProcessSampleSize(int32 symbolicSampleSize)
{
    return hostCallResult([&] { return symbolicSampleSize == kSample32 ? kResultTrue : kResultFalse; });
}

uint32 PLUGIN_API PluginInstance::getLatencySamples()
{
    return hostCall(uint32{0}, [this] { return latency.load(); });
}

uint32 PLUGIN_API PluginInstance::getTailSamples()
{
    return hostCall(uint32{kInfiniteTail}, [] { return uint32{kInfiniteTail}; });
}

tresult PLUGIN_API PluginInstance::setupProcessing(ProcessSetup &setup)
{
    return hostCallResult(
        [&]
        {
            if (active || setup.maxSamplesPerBlock <= 0 || !(setup.sampleRate > 0))
                return kResultFalse;
            prepareBuffers(uint32_t(setup.maxSamplesPerBlock));
            sampleRate = setup.sampleRate;
            processCallNanos = processCallTime().count();
            return kResultOk;
        });
}

void PluginInstance::prepareBuffers(uint32_t frames)
{
    auto channels = [](const std::vector<Bus> &list)
    {
        size_t n = 0;
        for (auto &b : list)
            n += b.info.channel_count;
        return n;
    };
    const size_t ins = channels(inputBuses), outs = channels(outputBuses);
    // All in new buffers first: a size that cannot be had leaves the old set-up whole.
    std::vector<float> newSilence(frames), newInputCopies(ins * frames), newDiscard(std::max<size_t>(outs, 1) * frames);
    std::vector<float *> newInputPointers(ins), newOutputPointers(outs);
    std::vector<clap_audio_buffer_t> newClapInputs(inputBuses.size()), newClapOutputs(outputBuses.size());
    silence.swap(newSilence);
    inputCopies.swap(newInputCopies);
    discard.swap(newDiscard);
    inputPointers.swap(newInputPointers);
    outputPointers.swap(newOutputPointers);
    clapInputs.swap(newClapInputs);
    clapOutputs.swap(newClapOutputs);
    maxFrames = frames;
}

tresult PLUGIN_API PluginInstance::setProcessing(TBool state)
{
    return hostCallResult(
        [&]
        {
            hostProcessing = state;
            if (!state)
                stopProcessing();
            return kResultOk;
        });
}

void PluginInstance::stopProcessing()
{
    // CLAP's processing start happens lazily on the audio thread inside process;
    // VST3 gives no audio-thread call to end it, so it ends on the caller's thread.
    if (clapProcessing.exchange(false))
        plugin->stop_processing(plugin);
}

uint32 PLUGIN_API PluginInstance::getProcessContextRequirements()
{
    using R = IProcessContextRequirements::Flags;
    return hostCall(uint32{0},
                    []
                    {
                        return uint32{R::kNeedProjectTimeMusic | R::kNeedBarPositionMusic | R::kNeedCycleMusic |
                                      R::kNeedTimeSignature | R::kNeedTempo | R::kNeedTransportState};
                    });
}

void PluginInstance::bindInputs(ProcessData &data, uint32_t frames)
{
    size_t pointer = 0;
    for (size_t i = 0; i < inputBuses.size(); ++i)
    {
        const uint32_t channels = inputBuses[i].info.channel_count;
        const AudioBusBuffers *hostBus =
            inputBuses[i].active && data.inputs && int32(i) < data.numInputs ? &data.inputs[i] : nullptr;
        for (uint32_t c = 0; c < channels; ++c, ++pointer)
        {
            float *source = hostBus && hostBus->channelBuffers32 && int32(c) < hostBus->numChannels
                                ? hostBus->channelBuffers32[c]
                                : nullptr;
            if (!source)
            {
                std::fill_n(silence.data(), frames, 0.f);
                inputPointers[pointer] = silence.data();
                continue;
            }
            // A host processing in place hands the same memory as an output; the plug-in
            // did not ask for that, so it reads a copy.
            if (sharesOutput(data, source))
            {
                float *copy = inputCopies.data() + pointer * maxFrames;
                std::copy_n(source, frames, copy);
                source = copy;
            }
            inputPointers[pointer] = source;
        }
        clapInputs[i] = {};
        clapInputs[i].data32 = inputPointers.data() + (pointer - channels);
        clapInputs[i].channel_count = channels;
    }
}

bool PluginInstance::sharesOutput(const ProcessData &data, const float *buffer) const
{
    for (int32 b = 0; data.outputs && b < data.numOutputs; ++b)
        for (int32 c = 0; data.outputs[b].channelBuffers32 && c < data.outputs[b].numChannels; ++c)
            if (data.outputs[b].channelBuffers32[c] == buffer)
                return true;
    return false;
}

void PluginInstance::bindOutputs(ProcessData &data)
{
    size_t pointer = 0;
    for (size_t i = 0; i < outputBuses.size(); ++i)
    {
        const uint32_t channels = outputBuses[i].info.channel_count;
        AudioBusBuffers *hostBus = data.outputs && int32(i) < data.numOutputs ? &data.outputs[i] : nullptr;
        if (hostBus)
            hostBus->silenceFlags = 0;
        for (uint32_t c = 0; c < channels; ++c, ++pointer)
        {
            float *target = outputBuses[i].active && hostBus && hostBus->channelBuffers32 &&
                                    int32(c) < hostBus->numChannels
                                ? hostBus->channelBuffers32[c]
                                : nullptr;
            outputPointers[pointer] = target ? target : discard.data() + pointer * maxFrames;
        }
        clapOutputs[i] = {};
        clapOutputs[i].data32 = outputPointers.data() + (pointer - channels);
        clapOutputs[i].channel_count = channels;
    }
}

void PluginInstance::takeHostValues()
{
    hostValuesFrom = inputEvents.stored();
    hostValues.take([this](uint32_t index, double plain)
                    {
                        if (const auto *info = params.byIndex(index))
                            inputEvents.addValue(*info, plain);
                    });
    hostValuesTo = inputEvents.stored();
}

void PluginInstance::removeSupersededHostValues()
{
    inputEvents.removeStored(hostValuesFrom, hostValuesTo,
                             [this](const clap_event_param_value_t &value)
                             {
                                 const auto *info = params.byId(value.param_id);
                                 return info && hostValues.supersededSinceTaken(params.indexOf(*info));
                             });
}

void PluginInstance::flushHostValues()
{
    flushRequested = false;
    inputEvents.start();
    // No removal of superseded values here, unlike in process: a load that supersedes
    // them meanwhile waits for this short call, which holds the gate, and loads after it.
    takeHostValues();
    pluginParams->flush(plugin, inputEvents.list(), outputEvents.list());
    hostValues.markTaken();
}

std::chrono::nanoseconds PluginInstance::processCallTime() const
{
    // A host's own jitter around a block of a few frames is no stall.
    constexpr std::chrono::nanoseconds floor = std::chrono::milliseconds(3);
    const std::chrono::nanoseconds block{int64_t(1e9 * double(maxFrames) / sampleRate)};
    return std::max(block, floor);
}

template <typename Body> bool PluginInstance::asPluginCaller(Body &&body)
{
    // A host that processes on this thread and calls in from inside that call holds the
    // gate itself: waiting would be waiting on ourselves.
    if (gate.heldByThisThread())
        return false;
    if (!gate.enterOther(std::chrono::nanoseconds(processCallNanos.load(std::memory_order_relaxed))))
    {
        OVK_LOG("A process call kept the plug-in past its time: the host's values wait for the next");
        return false;
    }
    PluginGate::Held held{gate};
    body();
    return true;
}

bool PluginInstance::flushOutsideProcess()
{
    if (!plugin || !pluginParams)
        return false;
    // Behind a state call on another thread for no longer than a process call may take:
    // the values then wait for the next flush or process call, as behind a stalled one.
    // Tried in turns rather than with a timed lock, which ThreadSanitizer cannot follow.
    std::unique_lock turns{stateTurns, std::try_to_lock};
    const auto until =
        std::chrono::steady_clock::now() + std::chrono::nanoseconds(processCallNanos.load(std::memory_order_relaxed));
    while (!turns.owns_lock() && std::chrono::steady_clock::now() < until)
    {
        std::this_thread::yield();
        turns.try_lock();
    }
    if (!turns.owns_lock())
        return false;
    return asPluginCaller([this] { flushHostValues(); });
}

bool PluginInstance::flushWithoutWaiting()
{
    if (!plugin || !pluginParams)
        return false;
    std::unique_lock turns{stateTurns, std::try_to_lock};
    if (!turns.owns_lock() || !gate.tryEnterOther())
        return false;
    PluginGate::Held held{gate};
    flushHostValues();
    return true;
}

void PluginInstance::flushForSave()
{
    // Values a process call took are in the plug-in once that call ends: a flush waits for it.
    if (!hostValues.waiting() || flushOutsideProcess() || gate.heldByThisThread() || !active)
        return;
    // A process call is stalled in the host, which still processes: the call after it
    // brings the values. Waiting for that holds nothing the audio thread needs.
    const auto until = std::chrono::steady_clock::now() + PluginGate::otherWaitCap;
    while (hostValues.waiting() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    if (hostValues.waiting())
        OVK_LOG("No process call brought the host's values: the save holds the values before them");
}

void PluginInstance::dropHostValues()
{
    const bool inFlight = hostValues.waiting();
    hostValues.supersede();
    // A process call that took them before they were superseded may still be playing
    // them: the state loads after it, unless it is stalled in the host.
    if (inFlight)
        asPluginCaller(
            [this]
            {
                hostValues.take([](uint32_t, double) {});
                hostValues.markTaken();
            });
}

tresult PLUGIN_API PluginInstance::process(ProcessData &data)
{
    // Whatever it brings, a process call means a state load of the host's is over.
    processCallsBegun.fetch_add(1, std::memory_order_relaxed);
    return hostCallResult(
        [&]
        {
            if (!plugin || !active)
                return kNotInitialized;
            if (data.symbolicSampleSize != kSample32 || data.numSamples < 0)
                return kInvalidArgument;
            const auto frames = uint32_t(data.numSamples);
            if (frames > maxFrames)
                return kInvalidArgument;

            if (!gate.enterAudio())
            {
                // The UI thread stalled inside a flush: this call cannot reach the plug-in,
                // and waiting longer is no option here. Its events wait for the next call;
                // its audio is silence.
                missedEvents.addHostEvents(data.inputParameterChanges, data.inputEvents, int32_t(noteBuses.size()),
                                           params, frames, &performed);
                silenceOutputs(data);
                return kResultOk;
            }
            PluginGate::Held held{gate};
            // A host that sends audio processes, whether or not it said so.
            if (frames > 0)
                hostProcessing.store(true, std::memory_order_relaxed);

            if (!clapProcessing.load(std::memory_order_relaxed))
            {
                if (!plugin->start_processing(plugin))
                    return kResultFalse;
                clapProcessing = true;
            }

            inputEvents.start();
            inputEvents.addEarlier(missedEvents);
            missedEvents.start();
            takeHostValues();
            inputEvents.addHostEvents(data.inputParameterChanges, data.inputEvents, int32_t(noteBuses.size()),
                                      params, frames, &performed);
            removeSupersededHostValues();
            flushRequested = false;
            if (frames == 0)
            {
                // Parameter changes only: VST3 hosts send these with no audio, CLAP takes them as a flush.
                if (pluginParams)
                    pluginParams->flush(plugin, inputEvents.list(), outputEvents.list());
                hostValues.markTaken();
                return kResultOk;
            }

            bindInputs(data, frames);
            bindOutputs(data);

            clap_event_transport_t transport{};
            if (data.processContext)
                transport = transportFromContext(*data.processContext);

            clap_process_t p{};
            p.steady_time = steadyTime;
            p.frames_count = frames;
            p.transport = data.processContext ? &transport : nullptr;
            p.audio_inputs = clapInputs.data();
            p.audio_outputs = clapOutputs.data();
            p.audio_inputs_count = uint32_t(clapInputs.size());
            p.audio_outputs_count = uint32_t(clapOutputs.size());
            p.in_events = inputEvents.list();
            p.out_events = outputEvents.list();
            const clap_process_status status = plugin->process(plugin, &p);
            hostValues.markTaken();
            steadyTime += frames;
            return status == CLAP_PROCESS_ERROR ? kResultFalse : kResultOk;
        });
}
} // namespace clapvst3
