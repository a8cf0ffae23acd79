// Put in front of the sky's and the lit shapes' fragment shaders.
uniform vec3 uSkyTop;      // linear colours of the sky straight up, at the horizon and below it
uniform vec3 uSkyHorizon;
uniform vec3 uSkyGround;
uniform vec3 uSun;         // the direction the sunlight travels
uniform vec3 uSunColor;
uniform float uExposure;
// The sky seen along `d`: a gradient from the horizon's haze to the zenith's blue, a glow
// round the sun, and below the horizon the far ground fading into the haze.
vec3 skyColor(vec3 d) {
    float up = d.y;
    vec3 c = up >= 0.0 ? mix(uSkyHorizon, uSkyTop, pow(clamp(up, 0.0, 1.0), 0.45))
                       : mix(uSkyHorizon, uSkyGround, clamp(-up * 6.0, 0.0, 1.0));
    float s = max(dot(d, -uSun), 0.0);
    c += uSunColor * (0.10 * pow(s, 8.0) + 0.35 * pow(s, 256.0));
    return c;
}
// Light arriving from the whole sky on a surface facing `n`.
vec3 skyIrradiance(vec3 n) {
    vec3 top = mix(uSkyHorizon, uSkyTop, 0.5);
    return mix(uSkyGround * 0.8, top, n.y * 0.5 + 0.5) + uSunColor * 0.05;
}
// The sky as a surface of `roughness` reflects it: sharp when polished, towards the average
// light when matte.
vec3 skyReflection(vec3 r, float roughness) {
    return mix(skyColor(r), skyIrradiance(r), clamp(roughness * 1.3, 0.0, 1.0));
}
vec3 present(vec3 linear) {
    vec3 x = linear * uExposure;
    x = clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
    return pow(x, vec3(1.0 / 2.2));
}
