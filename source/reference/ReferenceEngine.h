#pragma once

#include "engine/dsp/BandGrid.h"
#include "engine/dsp/DspConstants.h"
#include "engine/dsp/EngineSettings.h"

#include <algorithm>
#include <cmath>

namespace gougetest
{
/** The engine written plainly from its formulas, one sample and one band at a time,
    in the defined order, with no optimisation. It is the oracle for the production
    engine: both must agree bit for bit. It shares no code with the production engine
    except the settings record and the named numbers (band count, cut law, limits). */
class ReferenceEngine
{
public:
    static constexpr int numBands = gouge::numBands;
    static constexpr int controlInterval = gouge::controlInterval;
    // Sidechain samples beyond this magnitude (or not finite) are silence; cut-filter states beyond
    // stateLimit (or not finite) clear their channel's cascade at each control tick.
    static constexpr float sidechainLimit = gouge::sidechainLimit;
    static constexpr double stateLimit = gouge::cascadeStateLimit;

    struct Coeffs
    {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    };

    struct State
    {
        double s1 = 0.0, s2 = 0.0;
    };

    static float centreHz (int band) { return 25.0f * std::pow (720.0f, static_cast<float> (band) / 31.0f); }

    static double section (const Coeffs& c, State& s, double x)
    {
        const double y = c.b0 * x + s.s1;
        s.s1 = c.b1 * x - c.a1 * y + s.s2;
        s.s2 = c.b2 * x - c.a2 * y;
        return y;
    }

    void prepare (double rate)
    {
        sampleRate = rate > 1000.0 ? rate : 44100.0;

        for (int i = 0; i < numBands; ++i)
        {
            const double fc = static_cast<double> (centreHz (i));
            const double f = std::min (gouge::designLimitOfRate * sampleRate, fc);
            const double w = 2.0 * pi * f / sampleRate;
            const double alpha = std::sin (w) / (2.0 * gouge::filterQuality);
            const double a0 = 1.0 + alpha;
            analysisCoeffs[i] = {alpha / a0, 0.0, -alpha / a0, -2.0 * std::cos (w) / a0, (1.0 - alpha) / a0};
            analysisStage1[i] = {};
            analysisStage2[i] = {};
            cutStateLeft[i] = {};
            cutStateRight[i] = {};
            cutCoeffs[i] = {};
            envelope[i] = 0.0f;
            levelDb[i] = -120.0f;
            cutDb[i] = 0.0f;
        }

        controlCounter = 0;
    }

    void process (float* mainLeft, float* mainRight, const float* sidechainLeft, const float* sidechainRight,
                  int numSamples, const gouge::EngineSettings& settings)
    {
        if (numSamples <= 0)
            return;

        const double attackCoeff =
            1.0 - std::exp (-1.0 / (std::max ((double)settings.attackMs, 0.05) * 0.001 * sampleRate));
        const double releaseCoeff =
            1.0 - std::exp (-1.0 / (std::max ((double)settings.releaseMs, 1.0) * 0.001 * sampleRate));
        const float gain = std::pow (10.0f, settings.scGainDb / 20.0f);
        const float wet = std::min (std::max (settings.mix, 0.0f), 1.0f);

        for (int n = 0; n < numSamples; ++n)
        {
            // 1. Sidechain analysis.
            if (sidechainLeft != nullptr)
            {
                const float* right = sidechainRight != nullptr ? sidechainRight : sidechainLeft;
                float s = (right[n] + sidechainLeft[n]) * 0.5f * gain;
                if (! std::isfinite (s) || std::abs (s) > sidechainLimit)
                    s = 0.0f;
                const double x = s;

                for (int i = 0; i < numBands; ++i)
                {
                    const double y1 = section (analysisCoeffs[i], analysisStage1[i], x);
                    const double y2 = section (analysisCoeffs[i], analysisStage2[i], y1);
                    const float e = std::abs ((float)y2);
                    if (e > envelope[i])
                        envelope[i] += (e - envelope[i]) * (float)attackCoeff;
                    else
                        envelope[i] += (e - envelope[i]) * (float)releaseCoeff;
                }
            }
            else
            {
                for (int i = 0; i < numBands; ++i)
                    envelope[i] *= (float)(1.0 - releaseCoeff);
            }

            // 2. Control tick.
            if (controlCounter == 0)
            {
                for (int i = 0; i < numBands; ++i)
                    levelDb[i] = 20.0f * std::log10 (envelope[i] * gouge::levelScale + gouge::levelOffset);

                updateCuts (settings);

                // A non-finite or huge main sample poisons a channel's cascade until the next tick.
                clearIfBeyondLimit (cutStateLeft);
                clearIfBeyondLimit (cutStateRight);
            }

            // 3. Control clock.
            controlCounter = (controlCounter + 1) % controlInterval;

            // 4. Main path.
            const float dryL = mainLeft[n];
            const float dryR = mainRight[n];
            double L = dryL;
            double R = dryR;
            for (int i = 0; i < numBands; ++i)
            {
                L = section (cutCoeffs[i], cutStateLeft[i], L);
                R = section (cutCoeffs[i], cutStateRight[i], R);
            }
            mainLeft[n] = dryL + ((float)L - dryL) * wet;
            mainRight[n] = dryR + ((float)R - dryR) * wet;
        }
    }

    void updateCuts (const gouge::EngineSettings& settings)
    {
        float raw[numBands];
        for (int i = 0; i < numBands; ++i)
        {
            const float fc = centreHz (i);
            if (settings.lowFreqHz <= fc && fc <= settings.highFreqHz)
            {
                float x = (levelDb[i] - gouge::levelFloorDb) / gouge::levelSpanDb;
                x = std::min (std::max (x, 0.0f), 1.0f);
                raw[i] = ((settings.amount * gouge::fullCutDb) * x) * x * x;
            }
            else
            {
                raw[i] = 0.0f;
            }
        }

        const float sm = std::min (std::max (settings.smooth, 0.0f), 1.0f);

        for (int i = 0; i < numBands; ++i)
        {
            const float l = raw[std::max (i - 1, 0)];
            const float c = raw[i];
            const float r = raw[std::min (i + 1, numBands - 1)];
            float spread = ((l * 0.25f + c * 0.5f) + r * 0.25f) * sm + c * (1.0f - sm);
            const float fc = centreHz (i);
            if (! (settings.lowFreqHz <= fc && fc <= settings.highFreqHz))
                spread = 0.0f;
            cutDb[i] = spread;
        }

        for (int i = 0; i < numBands; ++i)
            cutCoeffs[i] = peaking (centreHz (i), sampleRate, (-cutDb[i]) / gouge::cutGainDivisor);
    }

    /** The Audio EQ Cookbook's peaking equaliser at filterQuality, in its plain form: the cut of a
        band that is gainDb loud (negative: a cut), its centre limited to designLimitOfRate x rate. */
    static Coeffs peaking (float centreHz, double sampleRate, float gainDb)
    {
        const double A = std::pow (10.0, (double)gainDb / 40.0);
        const double f = std::min (gouge::designLimitOfRate * sampleRate, (double)centreHz);
        const double w = 2.0 * pi * f / sampleRate;
        const double alpha = std::sin (w) / (2.0 * gouge::filterQuality);
        const double a0 = 1.0 + alpha / A;
        Coeffs c;
        c.b0 = (1.0 + alpha * A) / a0;
        c.b1 = -2.0 * std::cos (w) / a0;
        c.b2 = (1.0 - alpha * A) / a0;
        c.a1 = c.b1;
        c.a2 = (1.0 - alpha / A) / a0;
        return c;
    }

    static bool withinLimit (double value) { return std::isfinite (value) && std::abs (value) <= stateLimit; }

    static void clearIfBeyondLimit (State (&states)[numBands])
    {
        bool within = true;
        for (const auto& s : states)
            within = within && withinLimit (s.s1) && withinLimit (s.s2);
        if (! within)
            for (auto& s : states)
                s = {};
    }

    static constexpr double pi = 3.14159265358979323846;

    double sampleRate = 44100.0;
    Coeffs analysisCoeffs[numBands];
    State analysisStage1[numBands];
    State analysisStage2[numBands];
    Coeffs cutCoeffs[numBands];
    State cutStateLeft[numBands];
    State cutStateRight[numBands];
    float envelope[numBands]{};
    float levelDb[numBands]{};
    float cutDb[numBands]{};
    int controlCounter = 0;
};
} // namespace gougetest
