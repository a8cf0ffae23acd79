// mode 0: a rounded box; 1: a glyph; 2: a rounded ring (style.w holds its width); 3: a triangle
// (shape.xyz holds the distances to its edges, positive inside).
uniform sampler2D uAtlas;
in vec2 vUv;
in vec4 vColor;
in vec4 vShape;
in vec4 vStyle;
out vec4 fragColor;
float roundedBox(vec2 p, vec2 halfSize, float r) {
    vec2 q = abs(p) - halfSize + vec2(r);
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
void main() {
    vec4 c = vColor;
    if (vStyle.z > 0.5 && vStyle.z < 1.5) {
        c.a *= texture(uAtlas, vUv).r;
    } else if (vStyle.z > 2.5) {
        float soft = max(vStyle.y, 0.5);
        c.a *= smoothstep(-soft, soft, min(vShape.x, min(vShape.y, vShape.z)));
    } else {
        float r = min(vStyle.x, min(vShape.z, vShape.w));
        float d = roundedBox(vShape.xy, vShape.zw, r);
        float soft = max(vStyle.y, 0.5);
        float inside = 1.0 - smoothstep(-soft, soft, d);
        if (vStyle.z > 1.5) {
            inside *= smoothstep(-soft, soft, d + vStyle.w);
        } else {
            c.rgb *= 1.0 + vStyle.w * (-vShape.y / max(vShape.w, 1.0));
        }
        c.a *= inside;
    }
    if (c.a <= 0.002) discard;
    fragColor = vec4(c.rgb * c.a, c.a);
}
