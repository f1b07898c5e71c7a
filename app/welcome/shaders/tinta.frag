// SPDX-License-Identifier: MIT
// Draws the shape of a line icon (its alpha) in one colour. Compiled when the program is built.
#version 440

layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec4 color;
};

layout(binding = 1) uniform sampler2D source;

void main()
{
    float forma = texture(source, qt_TexCoord0).a;
    fragColor = vec4(color.rgb, 1.0) * color.a * forma * qt_Opacity;
}
