// The kernel in plain C++ lanes: the baseline on CPUs other than x86-64 (e.g. ARM Macs), and
// a third path on x86-64 so that its bits are tested here too.
#include "engine/dsp/BandKernel.h"
#include "engine/dsp/BandKernelPlainLanes.h"

namespace gouge::kernel
{
namespace
{
/** Two bands per value in the analysis, four envelopes per value, as with SSE2; the analysis in
    two-sample passes, which plain lanes run faster. */
using Portable = PlainLanes<2, 4, AnalysisOrder::inPasses>;
} // namespace

const KernelFunctions& portableFunctions() noexcept { return Kernel<Portable>::functions; }
} // namespace gouge::kernel
