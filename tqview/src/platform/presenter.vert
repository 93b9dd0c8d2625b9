#version 330 core
// One triangle that covers the whole screen, made from the vertex number
// alone: (0, 0), (2, 0), (0, 2) mapped to clip space.

void main() {
  int i = gl_VertexID;
  vec2 p = vec2(float((2 * i) & 2), float(i & 2));
  gl_Position = vec4(2.0 * p - 1.0, 0.0, 1.0);
}
