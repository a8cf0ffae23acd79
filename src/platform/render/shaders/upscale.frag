uniform sampler2D uWorld;
uniform vec2 uEdge;  // the last texel centres
in vec2 vUv;
out vec4 fragColor;
void main() {
    fragColor = vec4(texture(uWorld, min(vUv, uEdge)).rgb, 1.0);
}
