// Put in front of the sky's and the lit shapes' fragment shaders.
uniform vec3 uSkyTop;      // linear colours of the sky straight up, at the horizon and below it
uniform vec3 uSkyHorizon;
uniform vec3 uSkyGround;
uniform vec3 uSun;         // the direction the sunlight travels
uniform vec3 uSunColor;
uniform float uExposure;
// The sky seen along `d`: a gradient from the horizon's haze to the zenith's blue, a glow
// round the sun, and below the horizon the far ground fading into the haze.
vec3 skyGradient(vec3 d) {
    return d.y >= 0.0 ? mix(uSkyHorizon, uSkyTop, sqrt(clamp(d.y, 0.0, 1.0)))
                      : mix(uSkyHorizon, uSkyGround, clamp(-d.y * 6.0, 0.0, 1.0));
}
vec3 skyColor(vec3 d) {
    // Powers by squaring: software GL pays for every pow.
    float s = max(dot(d, -uSun), 0.0);
    float s8 = s * s;
    s8 *= s8;
    s8 *= s8;
    float s64 = s8 * s8;
    s64 *= s64;
    return skyGradient(d) + uSunColor * (0.10 * s8 + 0.3 * s64 * s64);
}
vec3 present(vec3 linear) {
    vec3 x = linear * uExposure;
    x = clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
    return sqrt(x);  // the colours are squared on the way in: a gamma of 2, near enough sRGB's
}
