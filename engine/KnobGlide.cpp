// The knob's glide, one knob value at a time: the portable path.
#include "engine/KnobLawKernel.h"

namespace vesk
{
void formGlideRun (GlideRun& run) noexcept
{
    knoblaw::formRun<ScalarLanes> (run);
}

} // namespace vesk
