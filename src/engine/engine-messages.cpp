/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include <cmath>
#include <cstring>
#include <optional>

#include <clap/ext/params.h>

#include "engine/engine.h"
#include "ovk/plugininfra/log.h"

namespace quorvel::plenna
{
namespace
{
bool isAutomatable(const Param *p) { return (p->meta.flags & CLAP_PARAM_IS_AUTOMATABLE) != 0; }

// Builds a parameter-value event stamped at the start of the block, with -1 in the note, port,
// channel and key fields and the Param itself as cookie, and offers it to the host's output queue;
// a null queue sends nothing.
void pushParamValueEvent(const clap_output_events_t *out, Param *p, float value)
{
    if (!out)
        return;
    clap_event_param_value_t ev{};
    ev.header.size = sizeof(ev);
    ev.header.time = 0;
    ev.header.space_id = CLAP_CORE_EVENT_SPACE_ID;
    ev.header.type = CLAP_EVENT_PARAM_VALUE;
    ev.header.flags = 0;
    ev.param_id = p->meta.id;
    ev.cookie = p;
    ev.note_id = -1;
    ev.port_index = -1;
    ev.channel = -1;
    ev.key = -1;
    ev.value = value;
    out->try_push(out, &ev.header);
}

void pushGestureEvent(const clap_output_events_t *out, uint32_t id, bool begin)
{
    if (!out)
        return;
    clap_event_param_gesture_t ev{};
    ev.header.size = sizeof(ev);
    ev.header.time = 0;
    ev.header.space_id = CLAP_CORE_EVENT_SPACE_ID;
    ev.header.type = begin ? CLAP_EVENT_PARAM_GESTURE_BEGIN : CLAP_EVENT_PARAM_GESTURE_END;
    ev.header.flags = 0;
    ev.param_id = id;
    out->try_push(out, &ev.header);
}
} // namespace

// Drains every message the main thread has queued, in ring order, then marks them applied so
// valueSeenByMain and copyForSave stop reading them as pending. Any message at all sets
// patchChanged. A refresh asked for beforehand is sent first, and a REFRESH_UI in the ring is then
// skipped rather than sent twice.
void Engine::processUIQueue(const clap_output_events_t *out) noexcept
{
    bool refreshSent = false;
    if (refreshRequested.load())
    {
        pushFullUIRefresh();
        refreshRequested.exchange(false);
        refreshSent = true;
    }

    // A new serial for each drain lets setParamFromEditor tell whether a parameter was already
    // reported to the host during this same drain.
    ++drainSerial;
    using M = MainToAudioMsg;
    while (auto msg = mainToAudio.pop())
    {
        patchChanged = true;
        switch (msg->kind)
        {
        case M::REFRESH_UI:
            if (!refreshSent)
                pushFullUIRefresh();
            break;
        case M::EDIT_PARAM:
        case M::SET_PARAM_QUIET:
        {
            auto it = patch.paramMap.find(msg->id);
            if (it != patch.paramMap.end())
                setParamFromEditor(it->second, msg->value, msg->kind == M::SET_PARAM_QUIET, out);
            break;
        }
        case M::GESTURE_BEGIN:
        case M::GESTURE_END:
            handleGesture(msg->id, msg->kind == M::GESTURE_BEGIN, out);
            break;
        case M::SET_FILTER_SETUP:
            // Only ids 0 and 1 name a filter node; any other id is dropped without touching the
            // patch.
            if (msg->id < 2)
            {
                auto &node = patch.filterNodes[msg->id];
                node.filterModel = msg->filterModel;
                node.filterConfig = msg->filterConfig;
                setupFilter(static_cast<int>(msg->id));
                publishSaveSetup();
                // The sound changed as for a value: a load sends its set-ups before its clean mark.
                markModified();
            }
            break;
        // Lands an editor glide on its target before audio stops, so a paused engine never holds a
        // half-moved value.
        case M::PAUSE_AUDIO:
            finishEditRamp();
            audioRunning = false;
            break;
        case M::RESUME_AUDIO:
            audioRunning = true;
            break;
        case M::SET_PATCH_NAME:
        {
            takeName(msg->text);
            break;
        }
        case M::MARK_CLEAN:
        {
            setDirty(false);
            AudioToUIMsg r{};
            r.kind = AudioToUIMsg::PATCH_DIRTY;
            r.id = 0;
            pushToUI(r);
            break;
        }
        // Loaded values must take effect at once, so every host glide collapses onto the new
        // value; the full refresh goes out on the next drain.
        case M::PATCH_LOADED:
            refreshRequested.exchange(true);
            for (auto &[id, p] : patch.paramMap)
                dropHostGlide(p);
            reassignLfos();
            break;
        // The host's rescan must run on the main thread: the flag is read there by onMainThread
        // after the callback request.
        case M::RESCAN_PARAMS:
        {
            rescanRequested.exchange(true);
            AudioToUIMsg r{};
            r.kind = AudioToUIMsg::PARAMS_RESCAN;
            pushToUI(r);
            askForMainThread();
            break;
        }
        case M::EDITOR_ATTACHED:
            editorAttached = msg->id != 0;
            // A refresh sent before had no editor to go to.
            refreshSent = refreshSent && !editorAttached;
            break;
        case M::PREPARE_FOR_SAVE:
            prepareForSave();
            break;
        default:
            break;
        }
    }
    // Called after the loop, so a message is marked applied only once its effect is in the
    // engine's state.
    mainToAudio.markApplied();
}

// The atomic copy is what copyForSave reads from the main thread; patch.dirty is only read here.
void Engine::setDirty(bool dirty) noexcept
{
    patch.dirty = dirty;
    dirtyPublished.store(dirty, std::memory_order_relaxed);
}

// Only the clean-to-dirty change notifies the editor, so a run of edits sends one PATCH_DIRTY
// message.
void Engine::markModified() noexcept
{
    if (patch.dirty)
        return;
    setDirty(true);
    AudioToUIMsg r{};
    r.kind = AudioToUIMsg::PATCH_DIRTY;
    r.id = 1;
    pushToUI(r);
}

// An audible automatable edit is reported to the host, and a float parameter without skipGlide
// glides to it through the edit ramp. A quiet edit, or one to a non-automatable parameter, is set
// at once. Either way the patch becomes modified.
void Engine::setParamFromEditor(Param *p, float value, bool quiet,
                                const clap_output_events_t *out) noexcept
{
    if (!quiet && isAutomatable(p))
    {
        // An automatable edit outside any begin/end gesture is still applied; it is only logged.
        if (gestureCount == 0)
            PLENNA_ENGINE_LOG(*this, "Non-begin/end bound param edit for '{}'", p->meta.name.c_str());
        if (p->meta.type == ovk::basic_blocks::params::ParamMetaData::FLOAT && !p->skipGlide)
            startEditRamp(p, value);
        else
            setValueNow(p, value);
        pushParamValueEvent(out, p, value);
        p->reportedInDrain = drainSerial;
    }
    else
    {
        setValueNow(p, value);
        // An edit this drain reported, which a load behind it in the ring now supersedes:
        // the host keeps the last value it was told, so it is told the loaded one too.
        if (p->reportedInDrain == drainSerial && isAutomatable(p))
            pushParamValueEvent(out, p, value);
    }
    markModified();
}

// Ids that are unknown or not automatable are ignored completely, so they neither change
// gestureCount nor reach the host.
void Engine::handleGesture(uint32_t id, bool begin, const clap_output_events_t *out) noexcept
{
    auto it = patch.paramMap.find(id);
    if (it == patch.paramMap.end() || !isAutomatable(it->second))
        return;
    gestureCount += begin ? 1 : -1;
    pushGestureEvent(out, id, begin);
}

// Glides land first so the saved values are the targets; stateReady then tells the waiting side
// that the state can be read.
void Engine::prepareForSave() noexcept
{
    landGlides();
    setDirty(false);
    refreshRequested.exchange(true);
    stateReady.exchange(true);
}

// Snaps every parameter on the smoothing list to its target and empties the list. The next pointer
// is read before the links are cleared, since clearing them would end the walk.
void Engine::landGlides() noexcept
{
    patchChanged = true;
    finishEditRamp();
    for (auto *p = smoothingHead; p;)
    {
        auto *next = p->smoothNext;
        p->smoothStep = 0.f;
        p->smoothActive = false;
        p->smoothCurrent = p->smoothTarget;
        p->value = p->smoothTarget;
        p->glideEnd.clear();
        p->smoothNext = nullptr;
        p->smoothPrev = nullptr;
        p = next;
    }
    smoothingHead = nullptr;
    smoothingCount = 0;
}

// Stops an editor glide on this parameter where it is, without landing it on its target, so the
// given value wins.
void Engine::setValueNow(Param *p, float value) noexcept
{
    if (editRamp.active && editRamp.param == p)
        editRamp.active = false;
    p->value = value;
    dropHostGlide(p);
}

// Collapses any host glide onto the present value and unlinks it. The glide end is kept while the
// editor ramp still owns this parameter.
void Engine::dropHostGlide(Param *p) noexcept
{
    p->smoothCurrent = p->value;
    p->smoothTarget = p->value;
    p->smoothStep = 0.f;
    p->smoothActive = false;
    if (isGliding(p))
        unlinkSmoothing(p);
    if (!editRamp.active || editRamp.param != p)
        p->glideEnd.clear();
}

// A null p is looked up by id, and an unknown id is ignored.
void Engine::handleParamValue(Param *p, uint32_t id, float value) noexcept
{
    if (!p)
    {
        auto it = patch.paramMap.find(id);
        if (it == patch.paramMap.end())
            return;
        p = it->second;
    }
    // A non-finite value would poison the glide and every sample after it.
    if (!std::isfinite(value))
        return;

    // The newest value wins: an editor glide on the parameter stops where it is and the
    // host's glide starts from there, as it does from any value set outside a glide.
    if (editRamp.active && editRamp.param == p)
        editRamp.active = false;
    // Outside a glide the smoothing state is first synced to the present value, so the new glide
    // starts from where the sound is, e.g. mid-way along a stopped editor ramp.
    if (!isGliding(p))
        dropHostGlide(p);

    // The step covers a fixed fraction of the distance each call: with smoothCurrent 0, target 1
    // and smoothRate 0.25 the step is 0.25. An unchanged target keeps the step already running.
    if (value != p->smoothTarget)
    {
        p->smoothActive = true;
        p->smoothTarget = value;
        p->smoothStep = (value - p->smoothCurrent) * p->smoothRate;
    }
    linkSmoothing(p);
    p->glideEnd.start(value);

    AudioToUIMsg r{};
    r.kind = AudioToUIMsg::PARAM_UPDATE;
    r.id = p->meta.id;
    r.value = value;
    pushToUI(r);
}

// Membership in the intrusive list: the head has no prev link, so it is tested by identity.
bool Engine::isGliding(const Param *p) const noexcept
{
    return p->smoothNext || p->smoothPrev || smoothingHead == p;
}

// Pushes onto the front of the list; a parameter already listed is left as it is, so the count
// never counts it twice.
void Engine::linkSmoothing(Param *p) noexcept
{
    if (isGliding(p))
        return;
    p->smoothNext = smoothingHead;
    if (smoothingHead)
        smoothingHead->smoothPrev = p;
    smoothingHead = p;
    ++smoothingCount;
}

// Requires that p is on the list: the count is decremented unconditionally.
void Engine::unlinkSmoothing(Param *p) noexcept
{
    if (p->smoothPrev)
        p->smoothPrev->smoothNext = p->smoothNext;
    else
        smoothingHead = p->smoothNext;
    if (p->smoothNext)
        p->smoothNext->smoothPrev = p->smoothPrev;
    p->smoothNext = nullptr;
    p->smoothPrev = nullptr;
    --smoothingCount;
}

// Moves each listed parameter one step toward its target. A parameter steps while its step is no
// larger than the distance left, otherwise it lands and leaves the list. E.g. from 0.5 toward 1
// with step 0.2 the values are 0.7, 0.9, then 1.
void Engine::runSmoothing() noexcept
{
    for (auto *p = smoothingHead; p;)
    {
        auto *next = p->smoothNext;
        // A listed entry with no active glide takes its current value and leaves the list.
        if (!p->smoothActive)
        {
            p->value = p->smoothCurrent;
            p->glideEnd.clear();
            unlinkSmoothing(p);
        }
        else if (std::fabs(p->smoothStep) <= std::fabs(p->smoothCurrent - p->smoothTarget))
        {
            p->smoothCurrent += p->smoothStep;
            p->value = p->smoothCurrent;
        }
        else
        {
            p->value = p->smoothTarget;
            p->smoothCurrent = p->smoothTarget;
            p->smoothActive = false;
            p->smoothStep = 0.f;
            p->glideEnd.clear();
            unlinkSmoothing(p);
        }
        p = next;
    }
}

// Only one parameter has an editor ramp at a time. A new edit to the same parameter retargets the
// ramp from its present position; an edit to another parameter lands the old ramp first.
void Engine::startEditRamp(Param *p, float value) noexcept
{
    if (editRamp.active && editRamp.param == p)
    {
        editRamp.target = value;
        editRamp.step = (value - editRamp.current) * editRamp.rate;
        p->glideEnd.start(value);
        return;
    }
    finishEditRamp();
    // The newest value wins: a host glide on the parameter gives way to this one.
    dropHostGlide(p);
    p->glideEnd.start(value);
    editRamp.param = p;
    editRamp.active = true;
    editRamp.target = value;
    editRamp.current = p->value;
    editRamp.step = (value - editRamp.current) * editRamp.rate;
}

// Jumps the ramped parameter straight to its target.
void Engine::finishEditRamp() noexcept
{
    if (!editRamp.active)
        return;
    editRamp.param->value = editRamp.target;
    editRamp.param->glideEnd.clear();
    editRamp.active = false;
}

// Advances one step and lands once the distance left is below a step. E.g. from 0 toward 1 with
// step 0.3 the values are 0.3, 0.6, then 1 instead of 0.9.
void Engine::runEditRamp() noexcept
{
    if (!editRamp.active)
        return;
    editRamp.current += editRamp.step;
    const bool ends = std::fabs(editRamp.current - editRamp.target) < std::fabs(editRamp.step);
    if (ends)
    {
        editRamp.current = editRamp.target;
        editRamp.active = false;
    }
    editRamp.param->value = editRamp.current;
    if (ends)
        editRamp.param->glideEnd.clear();
}

// Resends the editor's whole view: every parameter, both filter set-ups, the name, the dirty state
// and the sample rate.
void Engine::pushFullUIRefresh() noexcept
{
    for (const auto *p : patch.params)
    {
        AudioToUIMsg r{};
        r.kind = AudioToUIMsg::PARAM_UPDATE;
        r.id = p->meta.id;
        // Where a glide ends: the editor shows settings, not the sound's way to them.
        r.value = p->setting();
        pushToUI(r);
    }
    for (uint32_t n = 0; n < 2; ++n)
    {
        AudioToUIMsg r{};
        r.kind = AudioToUIMsg::FILTER_SETUP;
        r.id = n;
        r.filterModel = patch.filterNodes[n].filterModel;
        r.filterConfig = patch.filterNodes[n].filterConfig;
        pushToUI(r);
    }
    AudioToUIMsg name{};
    name.kind = AudioToUIMsg::PATCH_NAME;
    name.text = heldName;
    pushToUI(name);

    AudioToUIMsg dirty{};
    dirty.kind = AudioToUIMsg::PATCH_DIRTY;
    dirty.id = patch.dirty ? 1 : 0;
    pushToUI(dirty);

    AudioToUIMsg rate{};
    rate.kind = AudioToUIMsg::SAMPLE_RATE_CHANGED;
    rate.value = static_cast<float>(sampleRate);
    pushToUI(rate);
}

// A null text becomes the empty name. The fixed-size patch name is zero-filled and then copied up
// to one byte short of its size, so it is always terminated.
void Engine::takeName(const char *text) noexcept
{
    const char *previous = heldName;
    heldName = text ? text : "";
    std::memset(patch.name, 0, sizeof(patch.name));
    std::strncpy(patch.name, heldName, sizeof(patch.name) - 1);
    // Published before the old slot goes back, so that a save never finds it.
    publishSaveSetup();
    if (previous && names.holds(previous))
        names.handBack();

    AudioToUIMsg r{};
    r.kind = AudioToUIMsg::PATCH_NAME;
    r.text = heldName;
    pushToUI(r);
}

// Publishes the name and both filter set-ups together, as copyForSave reads them on the main
// thread.
void Engine::publishSaveSetup() noexcept
{
    SaveSetup s;
    s.name = heldName;
    for (int n = 0; n < 2; ++n)
    {
        s.filterModel[n] = patch.filterNodes[n].filterModel;
        s.filterConfig[n] = patch.filterNodes[n].filterConfig;
    }
    saveSetup.publish(s);
}

float Engine::valueSeenByMain(const Param &p) const noexcept
{
    // The note first: once it says the engine has applied the message, the setting holds its effect.
    if (const auto pending = mainToAudio.pendingValue(p.meta.id))
        return *pending;
    return p.setting();
}

// Runs on the main thread. Only parameters whose id is also in out are written; the rest of out is
// left as it was.
void Engine::copyForSave(Patch &out) noexcept
{
    for (const auto *p : patch.params)
        if (auto it = out.paramMap.find(p->meta.id); it != out.paramMap.end())
            it->second->value = valueSeenByMain(*p);

    // The notes first, the engine's side after: a message the engine applies between
    // the two reads is then in what it published, whereas the other order would miss it
    // in both.
    const char *pendingName = mainToAudio.pendingName();
    const std::optional<MainToAudioRing::FilterSetup> pendingSetup[2] = {
        mainToAudio.pendingFilterSetup(0), mainToAudio.pendingFilterSetup(1)};
    const auto pendingDirty = mainToAudio.pendingDirty();
    const auto &s = saveSetup.latest();

    // Either text is a slot only this (the main) thread writes, and the engine hands
    // a slot back only after it has taken, and published, a newer name.
    std::memset(out.name, 0, sizeof(out.name));
    std::strncpy(out.name, pendingName ? pendingName : s.name, sizeof(out.name) - 1);
    for (int n = 0; n < 2; ++n)
    {
        const auto setup =
            pendingSetup[n].value_or(MainToAudioRing::FilterSetup{s.filterModel[n], s.filterConfig[n]});
        out.filterNodes[n].filterModel = setup.model;
        out.filterNodes[n].filterConfig = setup.config;
    }
    // A dirty state still waiting in the ring wins over the one the engine last published.
    out.dirty = pendingDirty.value_or(dirtyPublished.load(std::memory_order_relaxed));
}

// Nothing is requested when there is no host or the host offers no callback.
void Engine::askForMainThread() noexcept
{
    if (clapHost && clapHost->request_callback)
        clapHost->request_callback(clapHost);
}

// Diagnostics print on every call. The compare-exchange clears the flag, so each request yields a
// single rescan of values and text.
void Engine::onMainThread() noexcept
{
    diagnostics.print();
    bool expected = true;
    if (!rescanRequested.compare_exchange_strong(expected, false))
        return;
    if (!clapHost || !clapHost->get_extension)
        return;
    auto *params =
        static_cast<const clap_host_params_t *>(clapHost->get_extension(clapHost, CLAP_EXT_PARAMS));
    if (params && params->rescan)
        params->rescan(clapHost, CLAP_PARAM_RESCAN_VALUES | CLAP_PARAM_RESCAN_TEXT);
}
} // namespace quorvel::plenna
