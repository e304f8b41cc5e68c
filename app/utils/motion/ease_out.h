// The standard ease-out curve, shared by every animation that eases out:
// the count badge's pulse, the floating menu's actions and the scroll to a
// list's end.
#pragma once

namespace app {

// The cubic Bézier from (0, 0) to (1, 1) with the control points (0, 0) and
// (0.58, 1), at `t` (clamped to [0, 1]).
double ease_out(double t);

}  // namespace app
