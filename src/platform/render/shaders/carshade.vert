// The car shade map seen from above: one quad per car (six corners, numbered by the corner)
// over the floor its body can hide sky from, built from uniform arrays.
uniform vec4 uCarCentre[8];  // xyz: the body box's centre; w: the floor's height under it
uniform vec4 uCarX[8];       // its half extents along its own axes, as vectors
uniform vec4 uCarY[8];
uniform vec4 uCarZ[8];
uniform vec4 uArea;          // the map's corner (x, z) and one over its side
const float kReach = 2.5;    // metres round the body past which it hides nothing
out vec2 vGround;
flat out vec3 vCentre;
flat out vec3 vX;
flat out vec3 vY;
flat out vec3 vZ;
flat out float vFloor;
void main() {
    int car = gl_VertexID / 6;
    int corner = gl_VertexID - car * 6;
    vec2 q = vec2(corner == 1 || corner == 2 || corner == 4 ? 1.0 : -1.0, corner == 2 || corner >= 4 ? 1.0 : -1.0);
    vCentre = uCarCentre[car].xyz;
    vFloor = uCarCentre[car].w;
    vX = uCarX[car].xyz;
    vY = uCarY[car].xyz;
    vZ = uCarZ[car].xyz;
    vec2 extent = abs(vX.xz) + abs(vY.xz) + abs(vZ.xz) + vec2(kReach);
    vGround = vCentre.xz + q * extent;
    gl_Position = vec4((vGround - uArea.xy) * uArea.zw * 2.0 - 1.0, 0.0, 1.0);
}
