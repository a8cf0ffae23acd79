uniform sampler2DShadow uShadow;  // the sun's maps, nearest first, side by side
uniform sampler2D uNoise;
// Per map: from the nearest map's 0..1 coordinates to its own (xyz scale and offset), its
// 0..1 per metre (the scale's w), and 1 for the farthest map (the offset's w).
uniform vec4 uCascadeScale[3];
uniform vec4 uCascadeOffset[3];
uniform vec2 uCascadeBand;     // how far from the middle of the first and second map's square the next takes over
uniform vec2 uShadowTile;      // a map's share of the texture across and down
uniform float uShadowTexel;    // one texel of a map, in its 0..1 coordinates
uniform vec3 uShadowCentre;    // the farthest map's circle: its centre and radius
uniform float uShadowRadius;
uniform vec3 uEye;
uniform float uFogDensity;
uniform float uDetail;         // 0: plain colours (the cheapest look), 1: procedural detail
uniform sampler2D uCarShade;   // the sky the floor sees past the cars near the eye, from above
uniform vec4 uCarShadeArea;    // the map's corner (x, z) and one over its side; none at 0
uniform sampler2D uStill;      // the still shapes baked from above: r the sky a top sees, g its height, b its foot's
uniform vec4 uStillArea;       // the grid's corner (x, z) and one over its extents
uniform float uStillCell;      // metres a cell
uniform vec2 uStillFit;        // the share of the map's texture the grid fills
uniform samplerCube uEnv;      // the surroundings baked at load (half their linear colour), blurred down its levels
uniform float uEnvLevels;      // its last level, for a roughness of 1
uniform vec3 uIrradiance[4];   // the light it gives a face turned any way, as a polynomial in the normal
in vec3 vNormal;
in vec3 vWorld;
in vec3 vLocal;
in vec3 vSize;
in vec4 vColor;
in vec4 vGlow;
in float vTinted;
in vec3 vSun;
out vec4 fragColor;

const float PI = 3.14159265;

float shadowAt(float nl) {
    // The nearest map whose square holds the point. Over the outer part of a square the point
    // goes to the next map on a per-pixel ordered dither ramping across the band, so the change
    // of sharpness shows no line; it costs no second lookup. Chosen without branches or
    // indexing by a varying number: software GL pays for every operation at every pixel.
    float band = 0.085 * fract(dot(gl_FragCoord.xy, vec2(0.5, 0.25)));
    vec2 q0 = abs(vSun.xy - 0.5), q1 = abs(vSun.xy * uCascadeScale[1].xy + uCascadeOffset[1].xy - 0.5);
    bool past0 = max(q0.x, q0.y) > uCascadeBand.x + band;
    bool past1 = past0 && max(q1.x, q1.y) > uCascadeBand.y + band;
    vec4 scale = past1 ? uCascadeScale[2] : (past0 ? uCascadeScale[1] : uCascadeScale[0]);
    vec4 offset = past1 ? uCascadeOffset[2] : (past0 ? uCascadeOffset[1] : uCascadeOffset[0]);
    vec3 p = vSun * scale.xyz + offset.xyz;
    // The farthest map (offset's w) fades out towards the edges of its circle and its square
    // instead of ending in a line.
    vec2 q = abs(p.xy - 0.5), ring = (vWorld.xz - uShadowCentre.xz) / uShadowRadius;
    float fade = offset.w * clamp(max(dot(ring, ring) - 0.64, (max(q.x, q.y) - 0.42) * 4.5) * 2.78, 0.0, 1.0);
    float bias = 0.0006 + 0.0015 * (1.0 - nl);
    // Four filtered lookups, each a 2 x 2 comparison blend, spread over more metres further
    // from the eye (crisp under the car, soft in the distance), one to two and a half texels
    // of the map; kept inside the map's own square of the texture.
    float metres = 0.01 + 0.002 * length(vWorld - uEye);
    float s = clamp(metres * scale.w, uShadowTexel, 2.5 * uShadowTexel);
    // Two to a row: the second map right of the first, the third above it.
    vec2 corner = past1 ? vec2(0.0, uShadowTile.y) : vec2(past0 ? uShadowTile.x : 0.0, 0.0);
    vec2 at = clamp(p.xy, vec2(s + uShadowTexel), vec2(1.0 - s - uShadowTexel)) * uShadowTile + corner;
    vec2 spread = s * uShadowTile;
    float lit = texture(uShadow, vec3(at + vec2(-spread.x, -spread.y), p.z - bias));
    lit += texture(uShadow, vec3(at + vec2(spread.x, -spread.y), p.z - bias));
    lit += texture(uShadow, vec3(at + vec2(-spread.x, spread.y), p.z - bias));
    lit += texture(uShadow, vec3(at + vec2(spread.x, spread.y), p.z - bias));
    return p.z > 1.0 ? 1.0 : mix(lit * 0.25, 1.0, fade);
}

// The baked top under `xz` (its sky seen, its height, the sky its foot sees); open sky and no
// floor off the grid.
vec3 stillAt(vec2 xz) {
    vec2 uv = (xz - uStillArea.xy) * uStillArea.zw;
    if (uv.x < 0.0 || uv.y < 0.0 || uv.x > 1.0 || uv.y > 1.0) return vec3(1.0, -1.0e4, 1.0);
    return texture(uStill, uv * uStillFit).rgb;
}

// A side `metres` over the floor in front of it: the share of its hemisphere that the floor
// within a metre does not hide, 1 - (acos s - s sqrt(1 - s^2)) / pi at s = metres (half the
// sky at the foot, none from a metre up).
float footOpen(float metres) {
    float s = clamp(metres, 0.0, 1.0);
    return 1.0 - (acos(s) - s * sqrt(1.0 - s * s)) / PI;
}

// The floor at `xz` past the cars' bodies (carshade.frag): 1 off the map.
float carShadeAt(vec2 xz) {
    vec2 uv = (xz - uCarShadeArea.xy) * uCarShadeArea.zw;
    float open = texture(uCarShade, uv).r;
    return uCarShadeArea.z > 0.0 && uv.x >= 0.0 && uv.y >= 0.0 && uv.x <= 1.0 && uv.y <= 1.0 ? open : 1.0;
}

// Light arriving from the whole surround on a surface facing `n`: its first two bands of
// harmonics (the third's share is small after the cosine, and software GL pays for each term).
vec3 envIrradiance(vec3 n) {
    return max(uIrradiance[0] + uIrradiance[1] * n.y + uIrradiance[2] * n.z + uIrradiance[3] * n.x, vec3(0.0));
}

vec3 envBrdf(vec3 f0, float roughness, float nv) {
    const vec4 c0 = vec4(-1.0, -0.0275, -0.572, 0.022);
    const vec4 c1 = vec4(1.0, 0.0425, 1.04, -0.04);
    vec4 r = roughness * c0 + c1;
    float a004 = min(r.x * r.x, exp2(-9.28 * nv)) * r.x + r.y;
    vec2 ab = vec2(-1.04, 1.04) * a004 + r.zw;
    return f0 * ab.x + ab.y;
}

// The sun's highlight off a surface of `roughness` (GGX with a cheap visibility term).
float sunSpecular(vec3 n, vec3 v, vec3 l, float roughness) {
    vec3 h = normalize(v + l);
    float nh = max(dot(n, h), 0.0);
    float a = max(roughness * roughness, 0.002);
    float a2 = a * a;
    float d = nh * nh * (a2 - 1.0) + 1.0;
    float vis = 0.25 / max(dot(l, h) * dot(l, h) * (a + 0.5), 0.05);
    return a2 / (PI * d * d) * vis;
}

// Software GL runs every branch of a shader for every pixel, so each surface's detail is a
// few operations on two shared looks at the detail texture.
// Surfaces: 1 asphalt, 2 concrete, 3 hazard stripes, 4 paint, 5 metal, 6 rubber, 7 glass,
// 8 grass, 9 gravel, 10 building, 11 corrugated, 12 water, 13 car paint, 14 chrome, 15 lamp,
// 16 kerb.
void main() {
    vec3 n = normalize(vNormal);
    vec3 v = normalize(uEye - vWorld);
    if (dot(n, v) < 0.0) n = -n;  // shapes are drawn from both sides
    vec3 albedo = vColor.rgb * vColor.rgb;  // the materials' colours are sRGB
    float alpha = vColor.a;
    int surface = int(floor(vGlow.a + 0.001));
    float code = floor(fract(vGlow.a) * 256.0 + 0.5);
    float roughness = clamp(floor(code / 16.0) / 15.0, 0.04, 1.0);
    float metal = mod(code, 16.0) / 15.0;
    vec3 emissive = vGlow.rgb;
    float coat = surface == 13 ? 1.0 : 0.0;  // a clear coat's strength over the base

    // Planar coordinates on the face: the ground seen from above, walls from the side.
    vec3 an = abs(n);
    bool level = an.y > 0.6;
    vec2 uv = level ? vWorld.xz : (an.x > an.z ? vWorld.zy : vWorld.xy);
    float height = vLocal.y + vSize.y * 0.5;  // above the shape's own bottom

    if (uDetail > 0.5) {
        vec4 fine = texture(uNoise, uv * 0.33);          // a tile every 3 m
        vec4 broad = texture(uNoise, uv * 0.05 + 0.37);  // every 20 m
        if (surface == 1) {
            // Grain, wear, darker repairs, and cracks only where worn and never across a repair.
            float repair = smoothstep(0.66, 0.7, broad.b);
            albedo *= (0.78 + 0.42 * fine.r) * mix(0.86, 1.12, broad.g) * (1.0 - 0.25 * repair);
            albedo *= 1.0 - 0.3 * smoothstep(0.9, 0.98, fine.a) * smoothstep(0.55, 0.7, broad.g) * (1.0 - repair);
            roughness = clamp(roughness - 0.12 * fine.r, 0.3, 1.0);
        } else if (surface == 2) {
            // Joints every 4 m, on floors and on walls.
            vec2 j = abs(fract(uv * 0.25 + 0.5) - 0.5) * 4.0;
            float w = max(fwidth(uv.x), fwidth(uv.y));
            float joint = 1.0 - smoothstep(0.02, 0.02 + w * 1.5, min(j.x, j.y));
            albedo *= (0.86 + 0.22 * fine.r) * mix(0.84, 1.06, broad.g) * (1.0 - 0.45 * joint);
        } else if (surface == 3) {
            // Diagonal bands half a metre wide, their edges blurred by the pixel's footprint so
            // far-off stripes fade to their average instead of shimmering.
            float t = (vWorld.x + vWorld.z) * 0.7;
            float w = clamp(fwidth(t) * 1.5, 0.001, 0.5);
            float band = smoothstep(0.25 - w, 0.25 + w, abs(fract(t) - 0.5));
            albedo = mix(albedo, vec3(0.004), w >= 0.5 ? 0.5 : band) * (0.8 + 0.3 * fine.r);
        } else if (surface == 4) {
            // Worn paint: chipped where the medium noise is low.
            albedo = mix(albedo * (0.85 + 0.2 * fine.r), vec3(0.035), smoothstep(0.3, 0.22, fine.g) * 0.85);
        } else if (surface == 16) {
            // Red and white blocks a metre long along the kerb's length, worn like paint.
            float along = vSize.x > vSize.z ? vLocal.x : vLocal.z;
            float w = clamp(fwidth(along) * 1.5, 0.001, 0.5);
            float red = smoothstep(0.25 - w, 0.25 + w, abs(fract(along * 0.5) - 0.5));
            albedo = mix(albedo, vec3(0.55, 0.02, 0.015), red) * (0.85 + 0.2 * fine.r);
        } else if (surface == 8) {
            albedo *= (0.7 + 0.5 * fine.r) * mix(0.75, 1.15, fine.g);
            albedo = mix(albedo, albedo * vec3(1.5, 1.15, 0.55), smoothstep(0.55, 0.8, broad.b) * 0.6);
        } else if (surface == 9) {
            albedo *= 0.6 + 0.7 * fine.r;
        } else if (surface == 10) {
            // A facade: floors 3.2 m high, windows 2.4 m apart with a few lit, a door in the
            // middle of the ground floor, a darker band at the top; a flat roof of gravel.
            float facade = an.x > an.z ? vSize.z : vSize.x;
            float along = (an.x > an.z ? vLocal.z : vLocal.x) + facade * 0.5;
            vec2 cell = vec2(along / 2.4, height / 3.2);
            vec2 f = fract(cell);
            float top = vSize.y - height;
            float window = step(0.2, f.x) * step(f.x, 0.8) * step(0.28, f.y) * step(f.y, 0.82) * step(1.0, cell.y) * step(0.9, top);
            float door = step(abs(along - facade * 0.5), 0.8) * step(height, 2.4);
            float lit = step(0.8, fract(sin(dot(floor(cell) + floor(vWorld.xz * 0.02), vec2(12.9898, 78.233))) * 43758.5453));
            albedo *= (0.85 + 0.25 * broad.g) * (top < 0.6 ? 0.6 : 1.0);
            albedo = mix(albedo, vec3(0.0004, 0.0009, 0.0016), window);
            albedo = mix(albedo, vec3(0.003, 0.002, 0.0015), door);
            roughness = mix(roughness, 0.08, window);
            coat = window;
            emissive += vec3(0.45, 0.38, 0.22) * lit * window;
            if (level) albedo = vec3(0.006) * (0.7 + 0.6 * fine.r);
        } else if (surface == 11 && !level) {
            // Ribs every 0.3 m across each side leaning the normal in and out; rust low down
            // and in streaks.
            float across = an.x > an.z ? vWorld.z : vWorld.x;
            vec3 t = an.x > an.z ? vec3(0.0, 0.0, 1.0) : vec3(1.0, 0.0, 0.0);
            n = normalize(n + t * sin(across * 20.94) * 0.35);
            float rust = smoothstep(0.72, 0.9, fine.g) * 0.35 + (1.0 - smoothstep(0.0, 0.35, height)) * 0.6;
            albedo = mix(albedo * (0.9 + 0.15 * fine.r), vec3(0.026, 0.005, 0.001), rust * 0.7);
            roughness = mix(roughness, 0.9, rust);
            metal *= 1.0 - rust;
        } else if (surface == 12) {
            n = normalize(vec3(fine.g - 0.5, 4.0, broad.g - 0.5));
        }
    }
    if (surface == 14) metal = 1.0, roughness = min(roughness, 0.15);
    if (surface == 6 && vTinted > 0.5) metal = 1.0, roughness = 0.25;  // a wheel's rim
    if (surface == 15) emissive = max(emissive, albedo * 2.0);

    // Occlusion: a floor by the still shapes round it, as baked (only the baked floor itself,
    // not a car's roof over it), and by the cars over it; a side (walls, kerbs, containers,
    // car sides, tyres) by the floor a little in front of its face.
    vec3 still = stillAt(vWorld.xz + (level ? vec2(0.0) : n.xz * (uStillCell * 1.5)));
    // Not above the top, rather than at it: where a wall's top meets the floor in the grid,
    // the height read between the two cells is above the floor, which takes its foot's share.
    float below = vWorld.y - still.g;
    float onFloor = 1.0 - smoothstep(0.1, 0.3, below);
    float floorOpen = mix(still.r, still.b, smoothstep(0.05, 0.2, -below));
    float occlusion = level ? (n.y > 0.0 ? mix(1.0, floorOpen * carShadeAt(vWorld.xz), onFloor) : 1.0) : footOpen(below);

    vec3 l = -uSun;
    float nl = max(dot(n, l), 0.0);
    float nv = max(dot(n, v), 0.001);
    float shade = nl > 0.0 ? shadowAt(nl) : 0.0;
    vec3 r = reflect(-v, n);
    // One look at the surround: sharp for a clear coat, glass and water (their own sharp
    // reflection is what shows), blurred by roughness otherwise.
    vec3 irradiance = envIrradiance(n) * occlusion;
#ifdef SHINY
    float sharp = max(coat, (surface == 7 || surface == 12) ? 1.0 : 0.0);
    vec3 skyR = textureLod(uEnv, r, roughness * uEnvLevels * (1.0 - sharp)).rgb * 2.0;
#else
    // Rough shapes (no glass, paint, chrome, water, nothing under 0.75) see the surround too
    // blurred to tell from the light it gives that way: no look at the cube, which costs
    // software GL a sixth of the frame. A facade's windows (its coat) show the open sky.
    vec3 skyR = mix(envIrradiance(r), skyColor(r), coat);
#endif
    float grazing = 1.0 - nv;
    float g2 = grazing * grazing;
    float fresnel = 0.04 + 0.96 * g2 * g2 * grazing;
    vec3 f0 = mix(vec3(0.04), albedo, metal);
    vec3 reflectance = envBrdf(f0, roughness, nv);
    vec3 sunLight = uSunColor * nl * shade;
    // A clear coat's sharp highlight stands in for the base's broad one.
    float sharpness = mix(roughness, 0.06, coat);
    vec3 c = albedo * (1.0 - metal) * (irradiance + sunLight);
    // Under a clear coat the base's own broad reflection: the surround's light, not the coat's sharp view.
    c += reflectance * mix(skyR * occlusion, irradiance, coat * clamp(roughness * 1.3, 0.0, 1.0));
    c += mix(reflectance, vec3(0.04), coat) * sunLight * sunSpecular(n, v, l, sharpness);
    c = mix(c, skyR * mix(0.35, 1.0, occlusion) * 0.7, fresnel * coat);
    // Glass and water reflect more at a glancing look, and show more of it.
    float glassy = (surface == 7 || surface == 12) ? fresnel : 0.0;
    c += skyR * glassy;
    alpha = mix(alpha, 1.0, glassy);
    c += emissive * emissive * 2.0;
    float d = length(vWorld - uEye);
    float fog = clamp(1.0 - exp(-pow(d * uFogDensity, 1.6)), 0.0, 1.0);
    c = mix(c, skyGradient(-v), fog);
    fragColor = vec4(present(c) * alpha, alpha);
}
