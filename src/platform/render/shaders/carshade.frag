// How much sky the floor under a map texel still sees past one car's body: the closed-form
// occlusion of a turned box (OccluderBox does the same on the CPU), written multiplied into
// the map so the cars' shades combine.
uniform sampler2D uStill;  // the still shapes' floors: g their height
uniform vec4 uStillArea;
uniform vec2 uStillFit;    // the share of the map's texture the grid fills
in vec2 vGround;
flat in vec3 vCentre;
flat in vec3 vX;
flat in vec3 vY;
flat in vec3 vZ;
flat in float vFloor;
out vec4 fragColor;

// An edge's share of a face's form factor: the angle it spans over its sine and 2 pi, by a
// rational fit.
float edgeShare(vec3 a, vec3 b, vec3 n) {
    float x = dot(a, b);
    float y = abs(x);
    float v = (0.8543985 + (0.4965155 + 0.0145206 * y) * y) / (3.4175940 + (4.1616724 + y) * y);
    float ts = x > 0.0 ? v : 0.5 * inversesqrt(max(1.0 - x * x, 1e-7)) - v;
    return dot(cross(a, b), n) * ts;
}

// The face across the first axis turned to `p` (box space, the axes in turn so the corners
// go anticlockwise seen from outside); none when `p` is between its two faces.
float faceShare(vec3 p, vec3 h, vec3 n) {
    if (abs(p.x) <= h.x) return 0.0;
    float s = p.x > 0.0 ? 1.0 : -1.0;
    vec3 a = normalize(vec3(s * h.x, -h.y * s, -h.z) - p);
    vec3 b = normalize(vec3(s * h.x, h.y * s, -h.z) - p);
    vec3 c = normalize(vec3(s * h.x, h.y * s, h.z) - p);
    vec3 d = normalize(vec3(s * h.x, -h.y * s, h.z) - p);
    float sum = edgeShare(a, b, n) + edgeShare(b, c, n) + edgeShare(c, d, n) + edgeShare(d, a, n);
    return max(-sum, 0.0);
}

void main() {
    // The floor's own height where it is baked (and lies under the body), else the car's.
    vec2 uv = (vGround - uStillArea.xy) * uStillArea.zw;
    float baked = texture(uStill, uv * uStillFit).g;
    bool inside = uv.x >= 0.0 && uv.y >= 0.0 && uv.x <= 1.0 && uv.y <= 1.0;
    float floorY = inside && baked > vFloor - 1.0 && baked < vCentre.y ? baked : vFloor;
    vec3 lx = vX, ly = vY, lz = vZ;
    vec3 h = vec3(length(lx), length(ly), length(lz));
    mat3 turn = mat3(lx / h.x, ly / h.y, lz / h.z);
    vec3 d = vec3(vGround.x, floorY + 0.02, vGround.y) - vCentre;
    vec3 p = d * turn;                         // into the box's own axes
    vec3 n = vec3(0.0, 1.0, 0.0) * turn;
    float hidden = faceShare(p, h, n) + faceShare(p.yzx, h.yzx, n.yzx) + faceShare(p.zxy, h.zxy, n.zxy);
    float away = length(max(abs(p) - h, vec3(0.0)));
    hidden = clamp(hidden, 0.0, 1.0) * (1.0 - smoothstep(1.5, 2.5, away));
    fragColor = vec4(vec3(1.0 - hidden), 1.0);
}
