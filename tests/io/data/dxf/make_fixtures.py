#!/usr/bin/python3
"""Writes the DXF fixtures of the exchange-file tests with ezdxf (Debian's python3-ezdxf).

Run from anywhere: python3 tests/io/data/dxf/make_fixtures.py. The files are written beside
this script and committed with it, so the tests read them without ezdxf. All drawings are in
millimetres; what each file must import to is checked in tests/io/dxf_test.cpp. The damaged
files are ezdxf's drawings with pairs moved or taken out, as damage leaves them.
"""
import io
import os
import sys

import ezdxf

HERE = os.path.dirname(os.path.abspath(__file__))


def save(doc, name, crlf=False):
    path = os.path.join(HERE, name)
    doc.saveas(path)
    if crlf:
        with open(path, "rb") as f:
            data = f.read().replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")
        with open(path, "wb") as f:
            f.write(data)
    # ezdxf keeps the line ends of the platform (LF here); make that certain for LF files.
    elif b"\r\n" in open(path, "rb").read():
        with open(path, "rb") as f:
            data = f.read().replace(b"\r\n", b"\n")
        with open(path, "wb") as f:
            f.write(data)


def entities(version):
    """One drawing of every entity the reader takes, and some it skips."""
    doc = ezdxf.new(version, setup=True)
    msp = doc.modelspace()
    msp.add_line((0, 0), (100, 0))
    msp.add_arc(center=(10, 20), radius=5, start_angle=0, end_angle=90)
    # An arc across 0 degrees: 350 to 10 sweeps 20 degrees counter-clockwise.
    msp.add_arc(center=(50, 50), radius=10, start_angle=350, end_angle=10)
    # The arc of the extrusion (0, 0, -1): mirrored about x = 0 in the world.
    mirrored = msp.add_arc(center=(10, 20), radius=5, start_angle=0, end_angle=90)
    mirrored.dxf.extrusion = (0, 0, -1)
    closed = msp.add_polyline2d([(0, 0), (40, 0), (40, 30), (0, 30)])
    closed.close(True)
    msp.add_polyline2d([(0, 100), (100, 100)], dxfattribs={"linetype": "DASHED"})
    msp.add_text("AB", dxfattribs={"insert": (0, 0), "height": 10, "rotation": 90})
    if version != "R12":
        # Entities R12 does not have: the lightweight polyline is skipped, MTEXT is read.
        msp.add_lwpolyline([(200, 0), (300, 0), (300, 50)])
        msp.add_mtext("CD", dxfattribs={"insert": (100, 200), "char_height": 4})
    msp.add_circle((500, 500), 20)
    # A block drawn once through an INSERT: its contents are block data, not entities of the
    # drawing, and the INSERT is not among the entities the reader takes.
    block = doc.blocks.new(name="MARK")
    block.add_line((0, 0), (7, 7))
    msp.add_blockref("MARK", (1000, 1000))
    return doc


def pieces_in_blocks():
    """A pattern exchange file in the AAMA/ASTM form: each piece a block placed once at the
    origin, the drawing's own entities only its header texts."""
    doc = ezdxf.new("R12")
    msp = doc.modelspace()
    for i, line in enumerate(["Units: METRIC", "Grade Rule Table: NONE", "Sample Size: 37"]):
        msp.add_text(line, dxfattribs={"insert": (0, -20 - 10 * i), "height": 3})
    pieces = {
        "VAMP": [(0, 0), (100, 0), (100, 60), (0, 60)],
        "QUARTER": [(150, 0), (250, 0), (250, 80), (150, 80)],
        "TONGUE": [(300, 0), (380, 0), (340, 70)],
    }
    for name, outline in pieces.items():
        block = doc.blocks.new(name=name)
        block.add_polyline2d(outline).close(True)
        x, y = outline[0]
        block.add_line((x + 10, y + 20), (x + 50, y + 20))
        block.add_text("Piece Name: " + name, dxfattribs={"insert": (x + 10, y + 10), "height": 2})
        msp.add_blockref(name, (0, 0))
    # A block no INSERT places gives nothing.
    doc.blocks.new(name="UNUSED").add_line((5000, 5000), (5100, 5000))
    return doc


def inserts():
    """Blocks placed by INSERTs: base point, scales and rotation, a mirror, a nested block
    turned half a turn, rows and columns, and a block of entities the reader does not take."""
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    square = doc.blocks.new(name="SQ", base_point=(10, 10))
    square.add_polyline2d([(10, 10), (20, 10), (20, 20), (10, 20)]).close(True)
    msp.add_blockref("SQ", (100, 0))
    msp.add_blockref("SQ", (200, 0), dxfattribs={"xscale": 2, "yscale": 3, "rotation": 90})
    msp.add_blockref("SQ", (300, 0), dxfattribs={"xscale": -1})
    nest = doc.blocks.new(name="NEST")
    nest.add_blockref("SQ", (0, 50))
    nest.add_line((0, 0), (5, 0))
    msp.add_blockref("NEST", (400, 0), dxfattribs={"rotation": 180})
    msp.add_blockref("SQ", (500, 0), dxfattribs={
        "column_count": 3, "row_count": 2, "column_spacing": 20, "row_spacing": 30})
    hole = doc.blocks.new(name="HOLE")
    hole.add_circle((0, 0), 2)
    msp.add_blockref("HOLE", (0, 0))
    msp.add_blockref("HOLE", (10, 0))
    msp.add_lwpolyline([(0, 0), (5, 5)])
    doc.blocks.new(name="UNUSED").add_line((5000, 5000), (5100, 5000))
    return doc


def mtexts():
    """MTEXT of R2018: columns (an embedded object with groups 10, 20 and 40 of its own), a
    text of more than 250 characters (kept in chunks), inline format codes, and a direction
    without a rotation."""
    doc = ezdxf.new("R2018")
    msp = doc.modelspace()
    msp.add_mtext_static_columns(["AB", "CD"], width=50, gutter_width=5, height=80,
                                 dxfattribs={"insert": (10, 20), "char_height": 2.5})
    msp.add_mtext("0123456789" * 30, dxfattribs={"insert": (0, 100), "char_height": 3})
    msp.add_mtext("{\\fArial|b1|i0;\\H1.5x;AB}\\PC\\LD\\l %%c5", dxfattribs={"insert": (0, 200), "char_height": 3})
    msp.add_mtext("UP", dxfattribs={"insert": (0, 300), "char_height": 3, "text_direction": (0, 1, 0)})
    return doc


def planes_and_bulges():
    """Points in an entity's own coordinate system and arcs made by bulges: ARCs and 2-D
    POLYLINEs with the extrusions (0, 0, -1) and (0, 0.6, 0.8), bulged polylines open,
    closed and dashed, a 3-D polyline, two meshes, and a LWPOLYLINE and CIRCLE reported."""
    doc = ezdxf.new("R2000")
    doc.linetypes.add("DASHED", pattern=[0.75, 0.5, -0.25])
    msp = doc.modelspace()
    # Mirrored: the polyline's end meets the arc, as in the world.
    flip = {"extrusion": (0, 0, -1)}
    msp.add_polyline2d([(0, 0), (40, 0), (40, 30)], dxfattribs=flip)
    msp.add_arc(center=(40, 45), radius=15, start_angle=270, end_angle=360, dxfattribs=flip)
    tilt = {"extrusion": (0, 0.6, 0.8)}
    msp.add_polyline2d([(0, 0), (10, 0), (10, 20)], dxfattribs=dict(tilt, elevation=(0, 0, 10)))
    msp.add_arc(center=(10, 20), radius=5, start_angle=0, end_angle=90, dxfattribs=tilt)
    # Bulge 1 is half a circle, counter-clockwise from (0, 0) to (20, 0): below the chord.
    msp.add_polyline2d([(0, 0, 1), (20, 0, 0)], format="xyb")
    # A closed square whose closing segment, from (0, 10) down to (0, 0), bulges out of it
    # (to x < 0): a quarter turn counter-clockwise.
    msp.add_polyline2d([(0, 0), (10, 0), (10, 10), (0, 10, 0.41421356)], format="xyb").close(True)
    msp.add_polyline2d([(0, 0, 1), (100, 0, 0)], format="xyb", dxfattribs={"linetype": "DASHED"})
    msp.add_polyline3d([(0, 0, 0), (10, 0, 5), (10, 10, 10)])
    mesh = msp.add_polymesh(size=(2, 2))
    for m in range(2):
        for n in range(2):
            mesh.set_mesh_vertex((m, n), (m * 10, n * 10, 0))
    msp.add_polyface().append_face([(0, 0, 0), (10, 0, 0), (10, 10, 0)])
    msp.add_lwpolyline([(0, 0), (5, 5)])
    msp.add_circle((0, 0), 5)
    return doc


def flat_bulges():
    """Bulges of arcs flatter than the import's range would hold as centres: a 200 x 100 mm
    outline whose top edge bulges by 0.004 (a sagitta of 0.4 mm, a radius of 12.5 m), a
    100 mm segment of the float noise converters write for straight ones (1e-16), and one
    whose sagitta (0.0025 mm) is below the arc tolerance."""
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    msp.add_polyline2d([(0, 0, 0), (200, 0, 0), (200, 100, 0.004), (0, 100, 0)], format="xyb").close(True)
    msp.add_polyline2d([(0, 200, 1e-16), (100, 200, 0)], format="xyb")
    msp.add_polyline2d([(0, 300, 0.00005), (100, 300, 0)], format="xyb")
    return doc


def pairs_of(doc):
    """The drawing's group-code / value pairs as ezdxf writes them, to damage by hand."""
    text = io.StringIO()
    doc.write(text)
    lines = text.getvalue().split("\n")
    return [[lines[i], lines[i + 1]] for i in range(0, len(lines) - 1, 2)]


def save_pairs(pairs, name):
    with open(os.path.join(HERE, name), "w", newline="\n") as f:
        f.write("".join(code + "\n" + value + "\n" for code, value in pairs))


def is_marker(pair, name):
    return pair[0].strip() == "0" and pair[1].strip() == name


def section(pairs, name):
    """The index of the SECTION pair of the named section and of its ENDSEC pair."""
    for i, pair in enumerate(pairs):
        if is_marker(pair, "SECTION") and pairs[i + 1][1].strip() == name:
            end = next(k for k in range(i, len(pairs)) if is_marker(pairs[k], "ENDSEC"))
            return i, end
    raise ValueError(name)


def damaged_block_drawing():
    """A drawing of a LINE, an INSERT of the block MARK (a LINE of its own) and another LINE."""
    doc = ezdxf.new("R12")
    msp = doc.modelspace()
    doc.blocks.new(name="MARK").add_line((0, 0), (7, 7))
    msp.add_line((0, 0), (100, 0))
    msp.add_blockref("MARK", (1000, 1000))
    msp.add_line((0, 50), (100, 50))
    return pairs_of(doc)


def blocks_inside_entities():
    """The whole BLOCKS section moved into the ENTITIES section, after its first LINE: a
    damaged file (sections do not nest)."""
    pairs = damaged_block_drawing()
    start, end = section(pairs, "BLOCKS")
    blocks = pairs[start:end + 1]
    del pairs[start:end + 1]
    first, _ = section(pairs, "ENTITIES")
    line = next(k for k in range(first, len(pairs)) if is_marker(pairs[k], "LINE"))
    after = next(k for k in range(line + 1, len(pairs)) if pairs[k][0].strip() == "0")
    return pairs[:after] + blocks + pairs[after:]


def block_without_endblk():
    """The last BLOCK of the BLOCKS section (MARK) lost its ENDBLK and the section its
    ENDSEC: the block runs into the ENTITIES section that follows."""
    pairs = damaged_block_drawing()
    start, end = section(pairs, "BLOCKS")
    endblk = max(k for k in range(start, end) if is_marker(pairs[k], "ENDBLK"))
    after = next(k for k in range(endblk + 1, len(pairs)) if pairs[k][0].strip() == "0")
    return pairs[:endblk] + pairs[after:end] + pairs[end + 1:]


def block_without_block():
    """Two blocks, MARK and DOT, placed in the drawing; DOT lost its BLOCK pair with the
    groups after it: its LINE and its ENDBLK stand between the blocks."""
    doc = ezdxf.new("R12")
    msp = doc.modelspace()
    doc.blocks.new(name="MARK").add_line((0, 0), (7, 7))
    doc.blocks.new(name="DOT").add_line((0, 0), (1, 0))
    msp.add_line((0, 0), (100, 0))
    msp.add_blockref("MARK", (1000, 1000))
    msp.add_blockref("DOT", (2000, 1000))
    pairs = pairs_of(doc)
    start, end = section(pairs, "BLOCKS")
    block = next(k for k in range(start, end)
                 if is_marker(pairs[k], "BLOCK") and any(
                     p[0].strip() == "2" and p[1].strip() == "DOT" for p in pairs[k + 1:k + 8]))
    after = next(k for k in range(block + 1, len(pairs)) if pairs[k][0].strip() == "0")
    return pairs[:block] + pairs[after:]


def dashes_in_block():
    """A DASHED polyline of 940 m (47,000 dashes of 15 mm with gaps of 5 mm) in a block,
    placed three times: 141,000 dashes, more than one import makes."""
    doc = ezdxf.new("R12")
    doc.linetypes.add("DASHED", pattern=[0.75, 0.5, -0.25])
    msp = doc.modelspace()
    block = doc.blocks.new(name="DASH")
    zigzag = [(0 if i % 2 == 0 else 10000, 0) for i in range(95)]
    block.add_polyline2d(zigzag, dxfattribs={"linetype": "DASHED"})
    for k in range(3):
        msp.add_blockref("DASH", (0, 10 * k))
    return doc


def extrusions():
    """ARCs whose extrusions are one direction at very different lengths: (1, 1, 1) and
    (1e308, 1e308, 1e308); (1, 0, 1) and (1e-320, 0, 1e-320), which ezdxf does not write
    (it is put in by hand)."""
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    for extrusion in [(1, 1, 1), (1e308, 1e308, 1e308), (1, 0, 1), (1, 0, 1)]:
        arc = msp.add_arc(center=(10, 20), radius=5, start_angle=0, end_angle=90)
        arc.dxf.extrusion = extrusion
    pairs = pairs_of(doc)
    start, end = section(pairs, "ENTITIES")
    last = max(k for k in range(start, end) if is_marker(pairs[k], "ARC"))
    for pair in pairs[last:end]:
        if pair[0].strip() in ("210", "230"):
            pair[1] = "1e-320"
    return pairs


def texts(version):
    """The same texts in a drawing of each generation: ezdxf writes R2007's strings in UTF-8,
    and in R12 every character its code page (ANSI_1252) lacks as a \\U+ escape. A TEXT
    (and from R2000 an MTEXT) of "鞋样 A-250", the TEXT once more in a block, and a TEXT with two
    characters GBK lacks (a Hangul syllable and one beyond the first plane)."""
    doc = ezdxf.new(version)
    msp = doc.modelspace()
    if version != "R12":
        msp.add_mtext("鞋样 A-250", dxfattribs={"insert": (0, 0), "char_height": 5})
    msp.add_text("鞋样 A-250", dxfattribs={"insert": (0, 100), "height": 5})
    doc.blocks.new(name="LABEL").add_text("鞋样 A-250", dxfattribs={"insert": (0, 0), "height": 5})
    msp.add_blockref("LABEL", (0, 200))
    msp.add_text("A\ud55c\U0001f600B", dxfattribs={"insert": (0, 300), "height": 5})
    return doc


def one_point_paths():
    """What a drawing program leaves behind when it closes each circle with a LINE from a
    point to itself: such LINEs, a POLYLINE whose vertices all coincide, and one real LINE."""
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    msp.add_line((0, 0), (100, 0))
    for x in (10, 20, 30):
        msp.add_line((x, 5), (x, 5))
    msp.add_polyline2d([(40, 5), (40, 5), (40, 5)])
    return doc


def one_point_arcs():
    """Arcs and lines that read as one point (within 0.01 mm): an ARC of radius 0.004 mm, a
    LINE of 0.0001 mm, a bulge of half a turn on a chord of 0.005 mm, and a block's ARC of
    radius 5 placed at a ten-thousandth; beside them a LINE of 0.02 mm and the block placed
    whole, which are drawn, and a CIRCLE, which is not read."""
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    msp.add_arc(center=(10, 10), radius=0.004, start_angle=0, end_angle=360)
    msp.add_line((0, 0), (0.0001, 0))
    msp.add_polyline2d([(20, 0, 1), (20.005, 0, 0)], format="xyb")
    msp.add_circle((30, 0), 0.004)
    msp.add_line((0, 10), (0.02, 10))
    doc.blocks.new(name="RING").add_arc(center=(0, 0), radius=5, start_angle=0, end_angle=180)
    msp.add_blockref("RING", (50, 0), dxfattribs={"xscale": 0.0001, "yscale": 0.0001})
    msp.add_blockref("RING", (60, 0))
    return doc


def main():
    save(pieces_in_blocks(), "pieces_in_blocks.dxf")
    save(inserts(), "inserts.dxf")
    save(mtexts(), "mtext_r2018.dxf")
    save(planes_and_bulges(), "planes_and_bulges.dxf")
    save(flat_bulges(), "flat_bulges.dxf")
    save(dashes_in_block(), "dashes_in_block.dxf")
    save(texts("R2007"), "texts_r2007.dxf")
    save(texts("R12"), "texts_r12.dxf")
    save(one_point_paths(), "one_point_paths.dxf")
    save(one_point_arcs(), "one_point_arcs.dxf")
    save_pairs(blocks_inside_entities(), "blocks_inside_entities.dxf")
    save_pairs(block_without_endblk(), "block_without_endblk.dxf")
    save_pairs(block_without_block(), "block_without_block.dxf")
    save_pairs(extrusions(), "extrusions.dxf")
    # The same drawing as a binary DXF: refused, with the reason.
    binary = ezdxf.new("R12")
    binary.modelspace().add_line((0, 0), (100, 0))
    binary.saveas(os.path.join(HERE, "binary_r12.dxf"), fmt="bin")
    save(entities("R12"), "r12_lf.dxf")
    save(entities("R12"), "r12_crlf.dxf", crlf=True)
    save(entities("R2000"), "r2000_lf.dxf")
    save(entities("R2000"), "r2000_crlf.dxf", crlf=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
