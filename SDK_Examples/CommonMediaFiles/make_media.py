#!/usr/bin/env python3
"""Writes the example's texture (DefaultTexture.png) and room model (Model_Room.vqt).

The room is a floor, four walls and a ceiling seen from inside, with a few boxes near the middle
for the two circling spotlights to cast shadows from. Every part names the example's depth shader
(ShadowCaster.hlsl) in shader channel 1, the channel the shadow pass draws, so that every part
casts shadows; channel 0 is left to the default material shader the program chooses. Run it again after a
change:  python3 make_media.py
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def write_png(path, width, height, pixel):
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(pixel(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


def tile(x, y):
    """Four light tiles with dark joints and a faint fixed grain, 64 x 64 pixels."""
    joint = (x % 32) < 2 or (y % 32) < 2
    grain = ((x * 73 + y * 151) ^ (x * y)) % 17
    level = 70 + grain if joint else 205 + grain
    return bytes((level, level - 4, level - 12))


def fmt(value):
    text = "%f" % value
    text = text.rstrip("0").rstrip(".")
    return "0" if text in ("", "-0") else text


class Model:
    def __init__(self):
        self.lines = ["VQT1", "FilterType(None)", "CullingType(AABB)"]

    def part(self, name):
        self.lines.append("<Part> Name(%s)" % name)
        self.lines.append("\tShader[1](ShadowCaster)")

    def triangle(self, corners, normal, color):
        self.lines.append("\t<Triangle>")
        for v, (pos, uv) in enumerate(corners):
            statements = ["X[%d](%s)" % (v, fmt(pos[0])), "Y[%d](%s)" % (v, fmt(pos[1])),
                          "Z[%d](%s)" % (v, fmt(pos[2])), "NX[%d](%s)" % (v, fmt(normal[0])),
                          "NY[%d](%s)" % (v, fmt(normal[1])), "NZ[%d](%s)" % (v, fmt(normal[2])),
                          "U1[%d](%s)" % (v, fmt(uv[0])), "V1[%d](%s)" % (v, fmt(uv[1])),
                          "CR[%d](%s)" % (v, fmt(color[0])), "CG[%d](%s)" % (v, fmt(color[1])),
                          "CB[%d](%s)" % (v, fmt(color[2])), "CA[%d](1)" % v]
            self.lines.append("\t\t" + " ".join(statements))

    def quad(self, origin, edge_u, edge_v, normal, color, uv_scale):
        """A rectangle origin + s*edge_u + t*edge_v, wound so that it faces along normal: the
        engine draws a triangle whose corners run clockwise as seen from its front."""
        def at(s, t):
            pos = tuple(origin[i] + s * edge_u[i] + t * edge_v[i] for i in range(3))
            return pos, (s * uv_scale[0], t * uv_scale[1])
        a, b, c, d = at(0, 0), at(1, 0), at(1, 1), at(0, 1)
        cross = (edge_u[1] * edge_v[2] - edge_u[2] * edge_v[1],
                 edge_u[2] * edge_v[0] - edge_u[0] * edge_v[2],
                 edge_u[0] * edge_v[1] - edge_u[1] * edge_v[0])
        facing = sum(cross[i] * normal[i] for i in range(3)) > 0
        # In the engine's left-handed space, corners a, b, c run clockwise seen from the side
        # that (b - a) x (c - a) points to.
        if facing:
            self.triangle([a, b, c], normal, color)
            self.triangle([a, c, d], normal, color)
        else:
            self.triangle([a, d, c], normal, color)
            self.triangle([a, c, b], normal, color)

    def box(self, name, center, half, color):
        self.part(name)
        cx, cy, cz = center
        hx, hy, hz = half
        faces = [  # origin corner, two edges, outward normal
            ((cx + hx, cy - hy, cz - hz), (0, 0, 2 * hz), (0, 2 * hy, 0), (1, 0, 0)),
            ((cx - hx, cy - hy, cz - hz), (0, 0, 2 * hz), (0, 2 * hy, 0), (-1, 0, 0)),
            ((cx - hx, cy + hy, cz - hz), (2 * hx, 0, 0), (0, 0, 2 * hz), (0, 1, 0)),
            ((cx - hx, cy - hy, cz - hz), (2 * hx, 0, 0), (0, 0, 2 * hz), (0, -1, 0)),
            ((cx - hx, cy - hy, cz + hz), (2 * hx, 0, 0), (0, 2 * hy, 0), (0, 0, 1)),
            ((cx - hx, cy - hy, cz - hz), (2 * hx, 0, 0), (0, 2 * hy, 0), (0, 0, -1)),
        ]
        for origin, eu, ev, normal in faces:
            self.quad(origin, eu, ev, normal, color, (1, 1))

    def text(self):
        return "\n".join(self.lines) + "\n"


def room():
    m = Model()
    w, floor, ceiling = 7.5, -1.5, 4.5
    height = ceiling - floor
    # The boxes and columns come first: parts are drawn in file order, so the room's large
    # surfaces behind them fail the depth test before their pixels are shaded.
    m.box("CentreBox", (0, floor + 0.75, 0), (0.75, 0.75, 0.75), (1.0, 0.55, 0.2))
    m.box("LowBox", (2.2, floor + 0.5, 1.0), (0.5, 0.5, 0.5), (0.25, 0.75, 0.7))
    m.box("Pillar", (-1.8, floor + 1.1, -1.6), (0.35, 1.1, 0.35), (0.85, 0.25, 0.25))
    m.box("SmallBox", (0.9, floor + 0.3, -2.4), (0.3, 0.3, 0.3), (0.35, 0.45, 0.95))
    # Slender columns between the middle and the camera's circle: as the camera passes one,
    # the lights beside the camera throw its shadow across the floor in front of the boxes.
    for i, degrees in enumerate((30, 150, 270)):
        a = math.radians(degrees)
        m.box("Column%d" % (i + 1), (3.4 * math.sin(a), (floor + ceiling) / 2, 3.4 * math.cos(a)),
              (0.12, height / 2, 0.12), (0.8, 0.8, 0.85))
    m.part("Floor")
    m.quad((-w, floor, -w), (2 * w, 0, 0), (0, 0, 2 * w), (0, 1, 0), (0.95, 0.95, 0.95), (w, w))
    m.part("Walls")
    wall = (0.85, 0.78, 0.68)
    m.quad((-w, floor, w), (2 * w, 0, 0), (0, height, 0), (0, 0, -1), wall, (w, height / 2))
    m.quad((-w, floor, -w), (2 * w, 0, 0), (0, height, 0), (0, 0, 1), wall, (w, height / 2))
    m.quad((w, floor, -w), (0, 0, 2 * w), (0, height, 0), (-1, 0, 0), wall, (w, height / 2))
    m.quad((-w, floor, -w), (0, 0, 2 * w), (0, height, 0), (1, 0, 0), wall, (w, height / 2))
    m.part("Ceiling")
    m.quad((-w, ceiling, -w), (2 * w, 0, 0), (0, 0, 2 * w), (0, -1, 0), (0.55, 0.55, 0.6), (w, w))
    return m.text()


if __name__ == "__main__":
    write_png(os.path.join(HERE, "DefaultTexture.png"), 64, 64, tile)
    with open(os.path.join(HERE, "Model_Room.vqt"), "w", newline="\r\n") as f:
        f.write(room())
