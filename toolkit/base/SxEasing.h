#pragma once

/**
    The eighteen easing curves shared by the component animator, the scroller and
    the document view's zoom.

    Every function takes (t, b, c, d): the time t of a motion of duration d (d > 0,
    0 <= t <= d) that goes from b to b + c, and returns the value at t in single
    precision. The elastic curves take their powers of two in double precision.
*/

/** The curve numbers of easeValue. */
enum SxEaseCurve : int
{
    easeSineIn = 0, easeSineOut, easeSineInOut,
    easeQuadIn, easeQuadOut, easeQuadInOut,
    easeCircIn, easeCircOut, easeCircInOut,
    easeBackIn, easeBackOut, easeBackInOut,
    easeElasticIn, easeElasticOut, easeElasticInOut,
    easeBounceIn, easeBounceOut, easeBounceInOut,
    numEaseCurves
};

/** The value of curve number `curve` (0..17, see SxEaseCurve). An unknown number
    moves linearly, so a bad index still arrives at b + c instead of jumping to 0. */
float easeValue (int curve, float t, float b, float c, float d);

float easeInSine (float t, float b, float c, float d);
float easeOutSine (float t, float b, float c, float d);
float easeInOutSine (float t, float b, float c, float d);
float easeInQuad (float t, float b, float c, float d);
float easeOutQuad (float t, float b, float c, float d);
float easeInOutQuad (float t, float b, float c, float d);
float easeInCirc (float t, float b, float c, float d);
float easeOutCirc (float t, float b, float c, float d);
float easeInOutCirc (float t, float b, float c, float d);

/** The back curves overshoot by 1.70158 (in-out: 1.70158 x 1.525). */
float easeInBack (float t, float b, float c, float d);
float easeOutBack (float t, float b, float c, float d);
float easeInOutBack (float t, float b, float c, float d);

/** The elastic curves use a period of 0.3 d (in-out: 0.45 d). */
float easeInElastic (float t, float b, float c, float d);
float easeOutElastic (float t, float b, float c, float d);
float easeInOutElastic (float t, float b, float c, float d);

float easeInBounce (float t, float b, float c, float d);
float easeOutBounce (float t, float b, float c, float d);
float easeInOutBounce (float t, float b, float c, float d);

/** b + c t / d: what easeValue gives for an unknown curve number. */
float easeLinear (float t, float b, float c, float d);
