// Instanced shapes: attributes 0-1 the corner and its face normal, 2-5 the model matrix
// columns, 6 the colour, 7 the glow (rgb) and the packed surface (a), 8 the corner's own paint.
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aM0;
layout(location = 3) in vec4 aM1;
layout(location = 4) in vec4 aM2;
layout(location = 5) in vec4 aM3;
layout(location = 6) in vec4 aColor;
layout(location = 7) in vec4 aGlow;
layout(location = 8) in vec4 aTint;
uniform mat4 uViewProj;
uniform mat4 uSunViewProj;  // the nearest shadow map's
out vec3 vNormal;
out vec3 vWorld;
out vec3 vLocal;   // the corner in metres from the shape's centre, along its own axes
out vec3 vSize;    // the shape's extents in metres
out vec4 vColor;
out vec4 vGlow;
out float vTinted;
out vec3 vSun;     // the corner in the nearest shadow map's 0..1 coordinates (its depth in z)
void main() {
    mat4 m = mat4(aM0, aM1, aM2, aM3);
    vGlow = aGlow;
    vec4 world = m * vec4(aPos, 1.0);
    vWorld = world.xyz;
    // A shape's matrix is a turn times a scale along its own axes, so the normal's matrix
    // (its inverse transpose) is the same matrix with each axis divided by its length
    // squared: no per-corner inverse, which software GL pays dearly for.
    mat3 r = mat3(m);
    vec3 s2 = vec3(dot(r[0], r[0]), dot(r[1], r[1]), dot(r[2], r[2]));
    vNormal = normalize(r * (aNormal / max(s2, vec3(1e-8))));
    vSize = sqrt(s2);
    vLocal = aPos * vSize;
    vColor = vec4(mix(aColor.rgb, aTint.rgb, aTint.a), aColor.a);
    vTinted = aTint.a;
    // Looked up a little off the surface along its normal, so paint lying on a floor that
    // casts shadows is not shadowed by that floor. Worked out per corner: the sun's view is
    // flat, so it blends across the face exactly, and software GL pays for every pixel's.
    vSun = (uSunViewProj * vec4(vWorld + vNormal * 0.06, 1.0)).xyz * 0.5 + 0.5;
    gl_Position = uViewProj * world;
}
