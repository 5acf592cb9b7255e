#pragma once
// Tool deflection and force spectrum: the force samples of an operation are resampled to a
// fixed step, cut into windows that slide along the machining time, weighted, transformed,
// reduced to logarithmic frequency bands, scaled, amplified by the spindle and blank
// resonances and turned into deflection with the tool's compliance. The result is a
// spectrogram (window × band → deflection, mm) and the largest deflection.

#include <cstdint>
#include <span>
#include <string>

#include "model/engine_observer.h"
#include "model/settings/setup_snapshot.h"
#include "simulation/spectrum_bands.h"
#include "simulation/spectrum_windows.h"

namespace wb {

class Spectrogram;
struct TOperationData;
struct TPocketData;

// Values the pocket record gives when it has none of its own.
inline constexpr double kDefaultYoung = 31600;  // kgf/mm²
inline constexpr double kDefaultSpindelFreq = 53.8;
inline constexpr double kDefaultSpindelFrict = 8.41;
inline constexpr double kDefaultBlankFreq = 3.37;
inline constexpr double kDefaultBlankFrict = 2.78;

struct Resonance {
  bool On = false;
  double Freq = 0;   // Hz; the default above when not positive
  double Frict = 0;  // damping; the default above when not positive
};

// What the pipeline passes with each run (from the Setup page).
struct DeflectionSettings {
  std::int32_t N = 2048;       // samples per window
  double Dt = 2.0 / 2048;      // sample step, s (window width / N)
  double Shift = 1.0;          // window shift, s
  double RedrawInterval = -1;  // s of machining time between live redraws; negative: none
  WindowMethod Window = WindowMethod::kNone;
  BandSettings Bands;
};

struct DeflectionInput {
  std::span<const std::uint8_t> ForceSamples;  // TForceSample records back to back
  double ToolD = 0, ToolL = 0, ToolFL = 0;     // mm
  double ToolYoung = 0;                        // kgf/mm²; the default when not positive
  Resonance Spindle;
  Resonance Blank;
  DeflectionSettings Settings;
};

// The tool and resonance values of a pocket record.
DeflectionInput DeflectionInputOf(const TPocketData& pocket);
// The pocket's tool with the setup's tool material, resonances and analysis settings (the
// window size N, width / N as the step, the shift, the window method and the bands).
DeflectionInput DeflectionInputOf(const TPocketData& pocket, const SetupSnapshot& setup);

struct DeflectionResult : EngineResult {
  bool Started = false;         // the inputs were sound and the samples were read
  double MaxDeflection = -1.0;  // mm; -1 unless a window was analysed in a run that did not fail
  std::int64_t Windows = 0;     // windows analysed
};

class DeflectionObserver : public EngineObserver {
 public:
  // Live display, every redraw interval of machining time: the window sets the palette
  // step, refreshes the chart and its title and writes a clip frame when a clip is open.
  virtual void Redraw(const Spectrogram& /*spectrogram*/) {}
  // The samples are read: last clip frame, clip closed, progress bar hidden.
  virtual void LoopEnded(const Spectrogram& /*spectrogram*/) {}
  // The run is over: the chart and its title are refreshed.
  virtual void Finished(const Spectrogram& /*spectrogram*/) {}
};

// The analysis. The spectrogram is emptied and refilled; Progress goes in percent. Failures
// of the inputs are logged and returned with their text; a record shorter than one window
// is shown in an error box and its zero-padded window is still analysed.
DeflectionResult CalcToolDeflection(const DeflectionInput& input, Spectrogram& spectrogram,
                                    DeflectionObserver& observer);

// The same on an operation's force samples and its pocket: MaxDeflection is -1 at once and
// takes the result; WindowShift takes the shift once the run has started.
DeflectionResult CalcToolDeflection(TOperationData* operation, const DeflectionSettings& settings,
                                    Spectrogram& spectrogram, DeflectionObserver& observer);

// Gain of a resonance at frequency f: 1 / sqrt((1 − f²/f0²)² + c²·f²/f0⁴).
double ResonanceGain(double f, double f0, double c);

}  // namespace wb
