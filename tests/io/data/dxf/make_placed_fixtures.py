#!/usr/bin/python3
"""Writes the DXF fixtures of tests/io/dxf_placed_test.cpp with ezdxf (Debian's python3-ezdxf).

Run from anywhere: python3 tests/io/data/dxf/make_placed_fixtures.py. The files are written
beside this script and committed with it, so the tests read them without ezdxf:

- arcs_in_scaled_blocks.dxf: ARCs and bulges of blocks drawn in metres, inches and at twice
  the size, placed by INSERT at x 1000, x 25.4 (turned 30 degrees) and x 0.5; after the
  INSERTs the same arcs drawn at the top where the placements put them.
- placed_texts_and_points.dxf: a block with a TEXT of a character GBK lacks and one the
  stroke font does not draw, and an ARC of radius 0, placed three times (twice at the top,
  once through another block).
- no_radius_arcs.dxf: nothing but ARCs of radius 0 and -1.
- euro_r2007.dxf, euro_r12.dxf: "€" before a digit and before a line break, in UTF-8, in
  ANSI_1252's own byte and as a \\U+20AC escape.
- tones_ansi_1258.dxf: a Vietnamese text whose tone marks follow their letters, as the
  code page writes them.
"""
import math
import os
import sys
import unicodedata

import ezdxf

from make_fixtures import save

HERE = os.path.dirname(os.path.abspath(__file__))

# Each block's arcs in its own units: the ARC's centre, radius and angles, then polylines
# of (x, y, bulge) vertices; the placement's insertion point, scale and rotation.
BLOCKS = [
    ("METRE", (0, 0), 1000, 0, [((0, 0), 0.05, 0, 180)],
     [[(0.1, 0, 0.5), (0.2, 0, 0)], [(0.3, 0, 1), (0.305, 0, 0)]]),
    ("INCH", (0, 500), 25.4, 30, [((0, 0), 1, 0, 180)], [[(2, 0, 0.3), (4, 0, 0)]]),
    ("HALF", (0, 1000), 0.5, 0, [((0, 0), 100, 0, 180)], [[(200, 0, 0.5), (400, 0, 0)]]),
]


def placed(at, scale, degrees, x, y):
    r = math.radians(degrees)
    return (at[0] + scale * (x * math.cos(r) - y * math.sin(r)),
            at[1] + scale * (x * math.sin(r) + y * math.cos(r)))


def arcs_in_scaled_blocks():
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    for name, at, scale, degrees, arcs, polylines in BLOCKS:
        block = doc.blocks.new(name=name)
        for centre, radius, start, end in arcs:
            block.add_arc(center=centre, radius=radius, start_angle=start, end_angle=end)
        for vertices in polylines:
            block.add_polyline2d(vertices, format="xyb")
        msp.add_blockref(name, at, dxfattribs={"xscale": scale, "yscale": scale, "rotation": degrees})
    for name, at, scale, degrees, arcs, polylines in BLOCKS:
        for centre, radius, start, end in arcs:
            msp.add_arc(center=placed(at, scale, degrees, *centre), radius=radius * scale,
                        start_angle=start + degrees, end_angle=end + degrees)
        for vertices in polylines:
            msp.add_polyline2d([placed(at, scale, degrees, x, y) + (b,) for x, y, b in vertices], format="xyb")
    return doc


def placed_texts_and_points():
    doc = ezdxf.new("R2007")
    msp = doc.modelspace()
    label = doc.blocks.new(name="LABEL")
    label.add_text("A\ud55cé", dxfattribs={"insert": (0, 0), "height": 5})
    label.add_arc(center=(0, 20), radius=0, start_angle=0, end_angle=90)
    doc.blocks.new(name="OUTER").add_blockref("LABEL", (0, 0))
    msp.add_blockref("LABEL", (0, 0))
    msp.add_blockref("LABEL", (0, 100))
    msp.add_blockref("OUTER", (0, 200))
    return doc


def no_radius_arcs():
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    msp.add_arc(center=(10, 10), radius=0, start_angle=0, end_angle=90)
    msp.add_arc(center=(20, 10), radius=-1, start_angle=0, end_angle=90)
    return doc


def euro(version):
    doc = ezdxf.new(version)
    msp = doc.modelspace()
    msp.add_text("€5 A", dxfattribs={"insert": (0, 0), "height": 5})
    if version == "R12":
        # ANSI_1252's own byte above; the escape a code page without the sign needs here.
        msp.add_text("\\U+20AC5 A", dxfattribs={"insert": (0, 100), "height": 5})
    else:
        msp.add_mtext("€\\PA", dxfattribs={"insert": (0, 100), "char_height": 5})
    return doc


def tones():
    doc = ezdxf.new("R12")
    doc.encoding = "cp1258"
    # The tone marks as combining characters after their letters: a and e with them.
    doc.modelspace().add_text(unicodedata.normalize("NFD", "Giày dép"), dxfattribs={"insert": (0, 0), "height": 5})
    return doc


def main():
    ezdxf.options.write_fixed_meta_data_for_testing = True
    drawings = {
        "arcs_in_scaled_blocks.dxf": arcs_in_scaled_blocks,
        "placed_texts_and_points.dxf": placed_texts_and_points,
        "no_radius_arcs.dxf": no_radius_arcs,
        "euro_r2007.dxf": lambda: euro("R2007"),
        "euro_r12.dxf": lambda: euro("R12"),
        "tones_ansi_1258.dxf": tones,
    }
    for name, make in drawings.items():
        save(make(), name)
    return 0


if __name__ == "__main__":
    sys.exit(main())
