uniform sampler2DShadow uShadow;
uniform mat4 uSunViewProj;
uniform vec3 uSun;
uniform vec3 uEye;
uniform vec3 uSkyColor;
uniform vec3 uGroundColor;
uniform vec3 uFogColor;
uniform float uFogDensity;
in vec3 vNormal;
in vec3 vWorld;
in vec4 vColor;
in vec4 vGlow;
out vec4 fragColor;
float grain(vec3 p) { return fract(sin(dot(floor(p * 9.0), vec3(12.9898, 78.233, 37.719))) * 43758.5453); }
float shadow(vec3 n) {
    // Looked up a little off the surface along its normal, so paint lying on a floor that
    // casts shadows is not shadowed by that floor.
    vec4 sun = uSunViewProj * vec4(vWorld + n * 0.08, 1.0);
    vec3 p = sun.xyz / sun.w * 0.5 + 0.5;
    if (p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0 || p.z > 1.0) return 1.0;
    float bias = 0.0008 + 0.002 * (1.0 - abs(dot(n, uSun)));
    // Four filtered lookups, each already a 2 x 2 comparison blend, spread over 3 texels: a
    // soft edge at under half the cost of a 3 x 3 kernel.
    vec2 texel = vec2(1.5 / 2048.0);
    float lit = texture(uShadow, vec3(p.xy + vec2(-texel.x, -texel.y), p.z - bias));
    lit += texture(uShadow, vec3(p.xy + vec2(texel.x, -texel.y), p.z - bias));
    lit += texture(uShadow, vec3(p.xy + vec2(-texel.x, texel.y), p.z - bias));
    lit += texture(uShadow, vec3(p.xy + vec2(texel.x, texel.y), p.z - bias));
    return lit * 0.25;
}
// Surfaces: 1 asphalt, 2 concrete, 3 hazard stripes, 4 paint, 5 metal, 6 rubber, 7 glass.
void main() {
    vec3 n = normalize(vNormal);
    vec3 toEye = normalize(uEye - vWorld);
    if (dot(n, toEye) < 0.0) n = -n;  // shapes are drawn from both sides
    vec3 albedo = vColor.rgb;
    int surface = int(vGlow.a + 0.5);
    if (surface == 1) albedo *= 0.97 + 0.04 * grain(vWorld * 2.0);
    else if (surface == 2) albedo *= 0.97 + 0.035 * grain(vWorld * 0.5);
    else if (surface == 3) {
        // Diagonal bands half a metre wide, their edges blurred by the pixel's footprint so
        // far-off stripes fade to their average instead of shimmering.
        float t = (vWorld.x + vWorld.z) * 0.7;
        float w = clamp(fwidth(t) * 1.5, 0.001, 0.5);
        float band = smoothstep(0.25 - w, 0.25 + w, abs(fract(t) - 0.5));
        albedo = mix(albedo, vec3(0.06), w >= 0.5 ? 0.5 : band);
    }
    float sun = max(dot(n, -uSun), 0.0) * shadow(n);
    vec3 ambient = mix(uGroundColor, uSkyColor, n.y * 0.5 + 0.5);
    vec3 c = albedo * (ambient * 0.75 + vec3(1.0, 0.97, 0.9) * sun * 0.7);
    if (surface == 5 || surface == 7) {
        vec3 h = normalize(toEye - uSun);
        c += vec3(0.35) * pow(max(dot(n, h), 0.0), 40.0) * sun;
    }
    c += vGlow.rgb;
    float d = length(vWorld - uEye);
    float fog = 1.0 - exp(-pow(d * uFogDensity, 1.6));
    fragColor = vec4(mix(c, uFogColor, clamp(fog, 0.0, 1.0)) * vColor.a, vColor.a);
}
