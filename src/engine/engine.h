/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <atomic>
#include <cstdint>
#include <type_traits>
#include <xmmintrin.h>

#include <clap/events.h>
#include <clap/host.h>
#include <clap/process.h>

#include "engine/engine-ramps.h"
#include "engine/main-to-audio-ring.h"
#include "engine/name-store.h"
#include "engine/noise-source.h"
#include "ovk/basic_blocks/modulators/step_lfo.h"
#include "ovk/basic_blocks/modulators/transport.h"
#include "ovk/basic_blocks/modulators/vu_peak.h"
#include "ovk/cpputils/latest_value.h"
#include "ovk/cpputils/ring_buffer.h"
#include "ovk/filters/HalfRateFilter.h"
#include "ovk/filters/comb.h"
#include "ovk/filters/cytomic_quadform.h"
#include "ovk/filtersplusplus/filter_payload.h"
#include "ovk/plugininfra/deferred_log.h"
#include "patch/patch.h"

namespace quorvel::plenna
{
/**
 * Whether the first of `count` buffers has two usable channels: the engine reads and
 * writes the host's audio only where both its input and output do. Any thread.
 */
bool stereoBuffersUsable(const clap_audio_buffer_t *buffers, uint32_t count) noexcept;

/**
 * The audio engine: the engine's own patch, both filters, both step LFOs, the
 * transport snapshot, the oversampling filters, the per-block ramps and both
 * message rings. One per plug-in object, built on the main thread and never
 * copied or moved; it allocates nothing after construction.
 *
 * Threads: `setSampleRate` runs on the main thread while the host does not
 * process; `process` on the audio thread; `processUIQueue` and
 * `handleParamValue` on whichever thread drives the engine (the audio thread,
 * or the main thread in a parameter flush while inactive; the host never
 * overlaps the two). The editor reaches the engine only through the rings.
 */
class Engine
{
  public:
    enum RoutingModes : int32_t
    {
        SERIAL = 0,
        PARALLEL = 1,
        PARALLEL_FB_FILTER1 = 2,
        PARALLEL_FB_EACH = 3,
    };

    using MainToAudioMsg = plenna::MainToAudioMsg;

    /** A record of the audio-to-editor ring; senders zero what a kind does not use. */
    struct AudioToUIMsg
    {
        enum Kind : uint32_t
        {
            PARAM_UPDATE = 0,
            VU_LEVELS = 1,
            LFO_STATE = 2,
            PATCH_NAME = 3,
            PATCH_DIRTY = 4,
            PARAMS_RESCAN = 5,
            SAMPLE_RATE_CHANGED = 6,
            FILTER_SETUP = 7,
        };
        uint32_t kind{0};
        uint32_t id{0};
        float value{0.f};
        float value2{0.f};
        /** The engine's patch name: the text it was sent, which stays unchanged (see NameStore). */
        const char *text{nullptr};
        ovk::filtersplusplus::FilterModel filterModel{ovk::filtersplusplus::FilterModel::None};
        ovk::filtersplusplus::ModelConfig filterConfig{};
    };

    static_assert(std::is_trivially_copyable_v<AudioToUIMsg>);

    using MainToAudioRing = plenna::MainToAudioRing;
    using AudioToUIRing = ovk::cpputils::SimpleRingBuffer<AudioToUIMsg, 16384>;
    using StepLFO = ovk::basic_blocks::modulators::StepLFO<8>;

    /**
     * A non-owning reference to the plug-in's handler of one input event, valid
     * for the duration of the call it is passed to.
     */
    class InputEventHandler
    {
      public:
        template <typename F>
            requires(!std::is_same_v<std::remove_cvref_t<F>, InputEventHandler>)
        InputEventHandler(F &&f) noexcept
            : context(const_cast<void *>(static_cast<const void *>(&f))),
              call([](void *c, const clap_event_header_t *e) {
                  (*static_cast<std::remove_reference_t<F> *>(c))(e);
              })
        {
        }
        void operator()(const clap_event_header_t *e) const { call(context, e); }

      private:
        void *context;
        void (*call)(void *, const clap_event_header_t *);
    };

    static constexpr int blockSize{8};
    static constexpr int delayLineLength{ovk::filters::combDelayBufferFloats};
    static constexpr int displayPeriodBlocks{250};

    Engine();
    ~Engine();
    Engine(const Engine &) = delete;
    Engine &operator=(const Engine &) = delete;

    /** Main thread, while the host does not process (the plug-in's activate); any positive rate in Hz. */
    void setSampleRate(double sr);

    /**
     * The audio callback: one host block through the routing, every 8th sample a
     * control block. `blockPos` is the plug-in's position inside the current
     * control block (0..7), carried from call to call; `handleEvent` applies one
     * input event (a parameter value goes back to `handleParamValue`). Audio
     * thread; answers CLAP_PROCESS_CONTINUE always.
     */
    clap_process_status process(const clap_process_t *process, uint64_t &blockPos,
                                InputEventHandler handleEvent) noexcept;

    /** Drains the main-to-audio ring; events for the host go to `out` (may be null). */
    void processUIQueue(const clap_output_events_t *out) noexcept;

    /**
     * A host parameter value; `p` may be null, then `id` finds the parameter. The value
     * glides there from where the parameter is now, and is its setting at once.
     */
    void handleParamValue(Param *p, uint32_t id, float value) noexcept;

    /** Pushes the full picture of the engine's state to the editor ring. */
    void pushFullUIRefresh() noexcept;

    /**
     * What PREPARE_FOR_SAVE does: lands every glide, clears the dirty flag, asks for
     * a refresh and raises `stateReady`. State save runs it on the main thread
     * while the plug-in is inactive and the engine could not answer.
     */
    void prepareForSave() noexcept;

    /**
     * Sets every gliding parameter, and the editor's glide, to its target at once.
     * Called by prepareForSave, and by the plug-in on the main thread after a flush
     * while inactive, when no control block will run the glides.
     */
    void landGlides() noexcept;

    /**
     * Main thread: fills `out` (a patch of its own, as built) with the patch as the main
     * thread sees it, which is what a state save writes and what an editor opens on:
     * what the main thread last sent where the engine has not applied it yet (see
     * MainToAudioRing), else the engine's settings (Param::setting, each read whole)
     * and the name, filter model settings and dirty mark the engine last took, read
     * without racing the thread that drives the engine.
     */
    void copyForSave(Patch &out) noexcept;

    /** Main thread: parameter `p`'s value (a parameter of `patch`) as the main thread sees it; see copyForSave. */
    float valueSeenByMain(const Param &p) const noexcept;

    /**
     * Main thread: prints the diagnostics recorded on the audio side and performs a
     * host parameter rescan the audio side asked for.
     */
    void onMainThread() noexcept;

    /** Lines recorded where no stream may be written (PLENNA_ENGINE_LOG); printed by `onMainThread`. */
    ovk::plugininfra::DeferredLog diagnostics;
    /** Asks the host for a main-thread callback; any thread. */
    void askForMainThread() noexcept;

    /** (Re)prepares filter n (0 or 1) from its node, the Active switch, the rate and oversampling. */
    void setupFilter(int n) noexcept;

    /**
     * Silences everything that holds sound: both filters' registers and delay lines,
     * the feedback paths and the oversampling filters. The patch, the parameter values
     * and their glides, the step LFOs and the meter stay as they are, and both filters
     * are designed again at once, so the next sample is filtered as before, only from
     * silence. Audio thread (the plug-in's reset), or the main thread while the host
     * does not process.
     */
    void clearSound() noexcept;

    /** Fills a step LFO's settings from step-LFO node `i` of `patch`; the editor uses it too. */
    static void updateLfoStorageFromTo(const Patch &patch, int i, StepLFO::Storage &storage);
    /** Both LFOs' settings from the engine's patch. */
    void updateLfoStorage() noexcept;
    /** Binds both LFOs to the patch, their rates and the transport and restarts them. */
    void reassignLfos() noexcept;
    /** Both LFOs back to their first step (transport start, bar retrigger). */
    void restartLfos() noexcept;
    /** Three LFO_STATE records: current steps, phases, outputs. */
    void sendUpdateLfo() noexcept;

    /**
     * The block-rate step; `out` receives the host events of editor edits. Answers
     * whether it ran in full: a quiet block changes nothing the routing reads. Audio thread.
     */
    bool processControl(const clap_output_events_t *out) noexcept;

    /**
     * What a sample of the routing reads besides the signal and the filters' own state,
     * taken into locals at the start of a stretch of samples (and again after each ramp
     * step while the ramps move): the output stores may alias any float of the engine,
     * and the kernel calls could write it, so reading the members per sample would
     * repeat every load and broadcast.
     */
    struct RoutingFrame
    {
        bool running;
        __m128 preGain, noiseLevel, blend1, blend2, feedback, postGain, mix;
        /** 1 - mix, in double: the dry part's weight. */
        __m128d dry;
        __m128 pan1, pan2;
        ovk::filters::QuadFilterKernel kernel[2];
        ovk::filters::QuadFilterUnitState *unit[2];
        /** Per filter, the sum of its outputs times 0 since the last test (see filterOutputCheck). */
        __m128 check[2];
        /** Per filter run inline (FilterRun::InlineSvf), its state during a stretch. */
        ovk::filters::cytomic_quadform::SvfRun svf[2];
    };

    /**
     * How a stretch runs a filter: the pass-through is skipped, the Fast SVF low-pass
     * (the default patch's filter) runs inline with its state in registers, any other
     * kernel is called.
     */
    enum class FilterRun
    {
        Pass,
        InlineSvf,
        Call
    };
    /** The frame's ramp values from the ramps' current values. */
    void takeRampValues(RoutingFrame &f) const noexcept;

    /**
     * One stereo sample at the filters' rate through the routing `mode`: left and
     * right in lanes 0 and 1, lanes 2 and 3 zero; answers the output in lanes 0 and 1.
     * `run1` and `run2` say how each filter runs. Audio thread.
     */
    template <RoutingModes mode, bool feedbackOn, bool noiseOn, FilterRun run1, FilterRun run2>
    __m128 processAudioNoOS(__m128 in, RoutingFrame &f) noexcept;

    Patch patch;
    ovk::filtersplusplus::details::FilterPayload filterPayloads[2];
    /** Loop 1 left and right, loop 2 left and right (loop 2 only in PARALLEL_FB_EACH). */
    float feedbackState[4]{};
    NoiseSource rng;
    StepLFO lfos[2];
    StepLFO::Storage lfoStorage[2];
    ovk::basic_blocks::modulators::Transport transport;
    uint32_t lastTransportStatus{0};
    int64_t lastRetriggerBeat{-1};
    /** False while a whole-patch transfer is under way: the routing outputs silence. */
    bool audioRunning{true};
    int32_t gestureCount{0};
    double sampleRate{1.0};
    double sampleRateInv{1.0};
    /** Highest cutoff note (semitones from 440 Hz) a cutoff parameter may reach. */
    double maxNote{0.0};
    /** A bar retrigger was handled in this process call. */
    bool retriggerDone{false};
    /** The filters are prepared for 2x oversampling. */
    bool oversampling{false};
    ovk::filters::HalfRate::HalfRateFilter upsampler;
    ovk::filters::HalfRate::HalfRateFilter downsampler;
    float noiseFilterState[4]{};
    LinearRamp f1BlendRamp, f2BlendRamp, preGainRamp, postGainRamp, noiseLevelRamp, feedbackRamp,
        mixRamp;
    /** Per filter: left-to-left, right-to-right, right-to-left, left-to-right gains. */
    float panMatrix1[4]{1.f, 1.f, 0.f, 0.f};
    float panMatrix2[4]{1.f, 1.f, 0.f, 0.f};
    OnePoleLag pan1Lag, pan2Lag;
    AudioToUIRing audioToUi;
    MainToAudioRing mainToAudio{patch};
    /** Where the senders of SET_PATCH_NAME keep the names they send. */
    NameStore names;
    std::atomic<bool> refreshRequested{false};
    bool editorAttached{false};
    EditRamp editRamp;
    std::atomic<bool> stateReady{false};
    bool filterActiveLatch[2]{true, true};
    std::atomic<bool> rescanRequested{false};
    Param *smoothingHead{nullptr};
    size_t smoothingCount{0};
    /**
     * Some parameter value may have changed since the last control block read the
     * patch: a message, a glide or landing the glides set it; the control block
     * clears it once it has taken the new values. Anything else that writes the patch's
     * values once the engine runs (tests do) must set it as well, or a control block at
     * rest would not look at them. Thread of whoever drives the engine.
     */
    bool patchChanged{true};
    /**
     * The last full control block left nothing moving: no LFO depth, every ramp at
     * its target, both pan lags at their fixed points. While the patch and both
     * designs stay as they are, a control block has only the transport and the LFO
     * phases to advance. Audio thread.
     */
    bool controlAtRest{false};
    /** Some routing ramp changes a bit when advanced; set by the full control block. */
    bool rampsMoving{true};
    /** No depth of either LFO modulates anything; taken again whenever the patch may have changed. */
    bool lfoDepthsAllZero{false};
    /** The LFOs advanced without computing their outputs, which nothing read meanwhile. */
    bool lfoOutputsStale{false};
    /** The Retrigger setting (0..3), taken again whenever the patch may have changed. */
    int32_t retriggerSetting{0};
    /** What the tempo, time signature and rate make of each control block, kept while they stay. */
    struct TransportSteps
    {
        /** The tempo's bits: a NaN or a -0 tempo is a value like any other here. */
        uint64_t tempoBits{0};
        double sampleRate{0.0};
        uint16_t numerator{0};
        uint16_t denominator{0};
        /** Quarter-note beats per control block. */
        double beatsPerBlock{0.0};
        /** Bar length in beats; 0 when there are no bars to follow. */
        double bar{0.0};
    } transportSteps;
    ovk::basic_blocks::dsp::VUPeak vuPeak;
    int32_t displayPeriod{displayPeriodBlocks};
    int32_t displayCounter{displayPeriodBlocks};
    alignas(16) float filterDelayMemory[2][4][delayLineLength]{};
    /** Set once by the plug-in right after construction. */
    const clap_host_t *clapHost{nullptr};

    /**
     * The audio loop of one routing mode and switch set; `process` picks one of
     * the 32 per call so that no per-sample path tests them.
     */
    template <RoutingModes mode, bool feedbackOn, bool noiseOn, bool oversample>
    void processForRouting(const clap_process_t *process, uint64_t &blockPos,
                           InputEventHandler &handleEvent) noexcept;

  private:
    /** What a save needs besides the values, published whenever the engine takes it. */
    struct SaveSetup
    {
        const char *name{nullptr};
        ovk::filtersplusplus::FilterModel filterModel[2]{};
        ovk::filtersplusplus::ModelConfig filterConfig[2]{};
    };
    ovk::cpputils::LatestValue<SaveSetup> saveSetup;
    /** The text of the name the engine took last; a slot of `names` it holds, or another sender's. */
    const char *heldName{nullptr};

    /** Takes the name of a SET_PATCH_NAME, hands the one held before back and echoes it. */
    void takeName(const char *text) noexcept;
    void publishSaveSetup() noexcept;

    /**
     * Takes a changed Oversample setting at the start of a process call, before the loop
     * is chosen: the path, the filters' rate and the half-band filters change together,
     * and the plug-in's output delay, which follows `oversampling` after the call, with
     * them. A setting that arrives within a call takes hold at the next one. Audio thread.
     */
    void takeOversampleSetting() noexcept;
    /**
     * Prepares both filters from silence and designs them at once from the current
     * settings and LFO outputs: a call may go on for up to 7 samples before its first
     * control block, and those must not run on cleared coefficients.
     */
    void restartFilters() noexcept;
    /** Empties both half-band filters and forgets what their output check saw. */
    void clearHalfBandFilters() noexcept;

    /** Per filter, the sum of its outputs times 0 over the control block: NaN after a blow-up. */
    __m128 filterOutputCheck[2]{};
    /** The same for the oversampled output, whose half-band filters keep state too. */
    float outputCheck{0.f};

    /**
     * After a non-finite input or a filter blow-up: re-prepares each filter whose
     * output went non-finite in the last control block, clears the half-band
     * filters and the feedback, so that finite input gives finite output again.
     * The audio loop calls it only once its own test found something non-finite.
     */
    void recoverFromNonFinite() noexcept;

    void runSmoothing() noexcept;
    void runEditRamp() noexcept;
    void finishEditRamp() noexcept;
    void startEditRamp(Param *p, float value) noexcept;
    void linkSmoothing(Param *p) noexcept;
    void unlinkSmoothing(Param *p) noexcept;
    /** In the list of host glides. */
    bool isGliding(const Param *p) const noexcept;
    /** Sets the value at once, ending any glide of it: the newest setting wins. */
    void setValueNow(Param *p, float value) noexcept;
    /** Ends `p`'s host glide (if any) where its value is now, and makes that the glide's start for the next host value. */
    void dropHostGlide(Param *p) noexcept;
    void setParamFromEditor(Param *p, float value, bool quiet,
                            const clap_output_events_t *out) noexcept;
    void handleGesture(uint32_t id, bool begin, const clap_output_events_t *out) noexcept;
    void handleTransportAndRetrigger() noexcept;
    /** Takes transportSteps again from the transport and the rate; out of line, as it seldom runs. */
    [[gnu::noinline]] void updateTransportSteps() noexcept;
    /** The control block's work between draining the messages and the displays. */
    void processControlInFull() noexcept;
    /** With an editor attached: the meters and the LFO picture, every displayPeriod blocks. */
    void updateDisplays() noexcept;
    /** Computes the LFO outputs that fast control blocks left out. */
    void refreshLfoOutputs() noexcept;
    void designFilter(int n, float lfo1, float lfo2) noexcept;
    /** Queues a record for the editor; none while no editor is attached, which the full refresh brings into step. */
    void pushToUI(const AudioToUIMsg &msg) noexcept
    {
        if (editorAttached)
            audioToUi.push(msg);
    }
    /** Counts the drains of the main-to-audio ring, so that a value reported in one is known as such. */
    uint32_t drainSerial{0};
    /** Sets the patch's dirty mark, and the copy the main thread reads. */
    void setDirty(bool dirty) noexcept;
    /** A change to the patch from the editor or a load: a clean patch turns dirty and the editor is told. */
    void markModified() noexcept;
    /** Patch::dirty for the main thread. */
    std::atomic<bool> dirtyPublished{false};
};

/**
 * The routing ramps, advanced together after every sample at the filters' rate. A
 * table of member offsets rather than of pointers, so that the unrolled loops over
 * it become plain adds on the engine's own fields.
 */
inline constexpr LinearRamp Engine::*routingRamps[] = {
    &Engine::f1BlendRamp,    &Engine::f2BlendRamp,  &Engine::preGainRamp, &Engine::postGainRamp,
    &Engine::noiseLevelRamp, &Engine::feedbackRamp, &Engine::mixRamp};
} // namespace quorvel::plenna

/**
 * A diagnostic line (PLENNA_LOG's arguments, at most one of them) from whichever
 * thread drives the engine: recorded in the engine's `diagnostics`, printed on the
 * main thread, which the host is asked to call.
 */
#define PLENNA_ENGINE_LOG(engine, ...)                                                             \
    do                                                                                             \
    {                                                                                              \
        PLENNA_LOG_DEFERRED((engine).diagnostics, __VA_ARGS__);                                    \
        (engine).askForMainThread();                                                               \
    } while (0)
