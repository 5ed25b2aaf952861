#pragma once

#include "engine/CircuitConstants.h"

namespace vesk
{
/** The logarithms and resting values of the knob law, formed once; what the
    glide needs to turn knob values into circuit values. */
struct KnobLawConstants
{
    double logR1LowerBase, logR1UpperBase, logAttackBase, logReleaseBase;
    double attackEndOhm, releaseRestOhm;
};

const KnobLawConstants& knobLawConstants() noexcept;

/** The circuit values of a run of knob values on a glide, and what the live
    sub-steps derive from them, one array entry per knob value: those of
    followKnob followed by the sub-steps' refresh, formed for the whole run
    at once. */
struct GlideRun
{
    static constexpr int length = 16;

    // Each field starts a cache line of its own and fills two: the AVX-512
    // build loads and stores it as two whole registers.
    alignas (64) double knob[length] {};
    alignas (64) double period[length] {};

    alignas (64) double sideChainGain[length] {};
    alignas (64) double threshold[length] {};
    alignas (64) double peakThreshold[length] {};
    alignas (64) double attackConductance[length] {};
    alignas (64) double releaseResistance[length] {};
    alignas (64) double circuitGain[length] {};

    // The network's step while the diode charges and while it idles, and the
    // two knees, field by field in the order of their structs.
    alignas (64) double charging[6][length] {};
    alignas (64) double idle[6][length] {};
    alignas (64) double knee[5][length] {};
    alignas (64) double peakKnee[5][length] {};
};

/** Fills a run's circuit values from its knob and period entries,
    portably; the knees take a level with levelVolts volts to its unit
    (CompressorEngine::feedbackLevelVolts). */
void formGlideRun (GlideRun& run, double levelVolts) noexcept;

/** The same with AVX2, eight knob values at once in two registers and to
    the same bits; call only where wideSimulationAvailable(). */
void formGlideRunWide (GlideRun& run, double levelVolts) noexcept;

/** The same with AVX-512, eight knob values at once in one register and to
    the same bits; call only where widestSimulationAvailable(). */
void formGlideRunWidest (GlideRun& run, double levelVolts) noexcept;

} // namespace vesk
