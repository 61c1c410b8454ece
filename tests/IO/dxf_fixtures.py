#!/usr/bin/python3
"""Writes DXF fixtures with ezdxf and what ezdxf reads back from them.

    dxf_fixtures.py OUTDIR

For each of R12, R2000, R2007 and R2018 it writes OUTDIR/fixture-<version>.dxf
holding every kind the version can carry, reads the file back with
ezdxf.readfile, and writes OUTDIR/expected.json: per version the layers, the
model-space entities in file order as the drawing should hold them (kind,
layer and key numbers), the layouts with their entity counts, and the
hatch patterns and MText props the file asks for.

Key numbers are the ones the reader must agree with: points in the drawing
plane, angles in radians in [0, 2pi), text positions by alignment.
"""

import json
import math
import sys

import ezdxf
from ezdxf.math import Vec2
from ezdxf.render import mleader

TWO_PI = 2 * math.pi


def norm(a):
    r = math.fmod(a, TWO_PI)
    return r + TWO_PI if r < 0 else r


def write(version, path):
    doc = ezdxf.new(version, setup=False)
    modern = version != "R12"
    doc.header["$INSUNITS"] = 6 if modern else 0
    doc.header["$LTSCALE"] = 2.5
    doc.layers.add("Walls", color=1, lineweight=50 if modern else -3)
    off = doc.layers.add("Hidden", color=3)
    off.off()
    if modern:
        doc.layers.add("Orange").rgb = (255, 128, 0)
    doc.appids.add("OTHERAPP")

    block = doc.blocks.new("Door", base_point=(100, 50))
    block.add_line((0, 0), (900, 0))
    block.add_attdef("WIDTH", (0, 100), dxfattribs={"height": 25})

    msp = doc.modelspace()
    msp.add_line((0, 0), (10, 5), dxfattribs={"layer": "Walls"})
    msp.add_line((1.25, -3.5), (7.125, 2.0625), dxfattribs={"layer": "New Layer", "color": 5}).set_xdata(
        "OTHERAPP", [(1000, "a"), (1070, 3)])
    msp.add_point((3, 4))
    msp.add_circle((5, 5), 2.5, dxfattribs={"layer": "Hidden"})
    msp.add_arc((10, 10), 4, 350, 10)
    msp.add_text("%%c50 mm", dxfattribs={"height": 3.5, "rotation": 30}).set_placement((20, 20))
    msp.add_text("Centred", dxfattribs={"height": 2}).set_placement(
        (30, 20), align=ezdxf.enums.TextEntityAlignment.BOTTOM_CENTER)
    msp.add_polyline2d([(0, 0), (10, 0), (10, 10)], close=True)
    msp.add_polyline3d([(0, 0, 1), (5, 0, 2), (5, 5, 3)])
    pf = msp.add_polyface()
    pf.append_face([(0, 0, 0), (1, 0, 0), (1, 1, 1), (0, 1, 1)])
    mesh = msp.add_polymesh(size=(2, 2))
    for i in range(2):
        for j in range(2):
            mesh.set_mesh_vertex((i, j), (i * 10, j * 10, i + j))
    msp.add_3dface([(0, 0, 0), (4, 0, 0), (4, 4, 0), (0, 4, 0)])
    msp.add_3dface([(0, 0, 5), (4, 0, 5), (4, 4, 6)], dxfattribs={"layer": "Faces"})
    msp.add_solid([(0, 0), (2, 0), (0, 2), (2, 2)])
    msp.add_trace([(5, 0), (7, 0), (5, 2)])
    ref = msp.add_blockref("Door", (500, 500), dxfattribs={"rotation": 90})
    ref.add_attrib("WIDTH", "900", (500, 600))
    grid = msp.add_blockref("Door", (0, 1000))
    grid.grid(size=(2, 3), spacing=(200, 1000))
    msp.add_linear_dim(base=(0, 30), p1=(0, 0), p2=(40, 0)).render()

    if modern:
        msp.add_lwpolyline([(0, 0, 0.5), (10, 0, 0), (10, 5, 0)], format="xyb", close=True,
                           dxfattribs={"const_width": 0.5, "elevation": 7})
        msp.add_ellipse((50, 50), major_axis=(20, 0), ratio=0.5, start_param=0.5, end_param=2.5)
        msp.add_open_spline([(0, 0), (10, 10), (20, 0), (30, 10)], degree=3)
        mtext = msp.add_mtext("{\\fArial|b1|i0|c0|p34;Bold} text\\Psecond line",
                              dxfattribs={"char_height": 2.5, "width": 60, "attachment_point": 5})
        mtext.set_location((60, 60))
        mtext.set_bg_color(2, scale=1.25)
        hatch = msp.add_hatch(color=4)
        hatch.set_pattern_fill("ZORVATEST", definition=[[45, (0, 0), (-2.5, 2.5), []],
                                                         [135, (0, 0), (-2.5, -2.5), [1.5, -1]]], scale=1)
        hatch.paths.add_polyline_path([(0, 0), (100, 0), (100, 100), (0, 100)])
        edge = hatch.paths.add_edge_path()
        edge.add_arc((50, 50), 10, 0, 360)
        solid = msp.add_hatch(color=1)
        solid.paths.add_polyline_path([(200, 0), (300, 0), (300, 50)])
        msp.add_leader([(0, 0), (10, 10), (20, 10)])
        msp.add_mline([(0, 0), (100, 0), (100, 50)])
        ml = msp.add_multileader_mtext("Standard")
        ml.set_content("Note", char_height=3)
        ml.add_leader_line(mleader.ConnectionSide.left, [Vec2(200, 200)])
        ml.build(insert=Vec2(250, 250))
        msp.add_xline((0, 0), (1, 1))
        msp.add_ray((5, 5), (0, 2))
        image_def = doc.add_image_def("pictures/site.png", size_in_pixel=(640, 480))
        msp.add_image(image_def, insert=(1000, 0), size_in_units=(64, 48))
        msp.add_wipeout([(400, 0), (420, 0), (420, 10), (400, 10)])
        msp.add_line((400, 20), (420, 20))
    if version == "R2018":
        msp.add_mtext_static_columns(["First column", "Second column"], width=40, gutter_width=5, height=80,
                                     dxfattribs={"insert": (500, 0)})

    layout = doc.layouts.get("Layout1")
    layout.add_line((10, 10), (200, 150))
    layout.add_viewport(center=(148.5, 105), size=(200, 100), view_center_point=(5000, 3000), view_height=5000)
    doc.saveas(path)


def key_numbers(e):
    """(kind, key numbers) as the reader should hold the entity; None when it
    makes no entity the test compares."""
    t = e.dxftype()
    d = e.dxf
    if t == "LINE":
        return "line", [[d.start.x, d.start.y], [d.end.x, d.end.y]]
    if t == "POINT":
        return "point", [[d.location.x, d.location.y]]
    if t == "CIRCLE":
        return "circle", [[d.center.x, d.center.y], [d.radius, 0]]
    if t == "ARC":
        return "arc", [[d.center.x, d.center.y], [d.radius, 0],
                       [norm(math.radians(d.start_angle)), norm(math.radians(d.end_angle))]]
    if t == "TEXT":
        halign, valign = d.get("halign", 0), d.get("valign", 0)
        at = d.insert if (halign == 0 and valign == 0) or halign in (3, 5) else d.get("align_point", d.insert)
        return "text", [[at.x, at.y], [d.height, norm(math.radians(d.get("rotation", 0)))]]
    if t == "MTEXT":
        return "text", [[d.insert.x, d.insert.y], [d.char_height, 0]]
    if t == "LWPOLYLINE":
        return "polyline", [[p[0], p[1]] for p in e.get_points("xy")]
    if t == "POLYLINE":
        if e.is_poly_face_mesh:
            return "solid", None
        return "polyline", [[v.dxf.location.x, v.dxf.location.y] for v in e.vertices]
    if t == "3DFACE":
        flat = all(abs(p.z) <= 1e-9 for p in e.wcs_vertices())
        return ("polyline" if flat else "solid"), None
    if t in ("SOLID", "TRACE", "WIPEOUT", "MLINE"):
        return "polyline", None
    if t == "INSERT":
        return "insert", [[d.insert.x, d.insert.y], [d.get("xscale", 1), d.get("yscale", 1)],
                          [math.radians(d.get("rotation", 0)), 0]]
    if t == "DIMENSION":
        return "dimension", [[d.defpoint2.x, d.defpoint2.y], [d.defpoint3.x, d.defpoint3.y],
                             [d.defpoint.x, d.defpoint.y]]
    if t == "ELLIPSE":
        return "ellipse", [[d.center.x, d.center.y], [d.major_axis.x, d.major_axis.y], [d.ratio, 0],
                           [norm(d.start_param), norm(d.end_param)]]
    if t == "SPLINE":
        return "spline", [[p[0], p[1]] for p in e.control_points]
    if t == "HATCH":
        return "hatch", None
    if t == "LEADER":
        return "leader", [[p[0], p[1]] for p in e.vertices]
    if t in ("XLINE", "RAY"):
        return "line", None
    if t == "IMAGE":
        return "image", [[d.insert.x, d.insert.y]]
    if t == "MULTILEADER":
        return "leader", None
    return None, None


def expectations(path):
    doc = ezdxf.readfile(path)
    out = {"layers": [layer.dxf.name for layer in doc.layers], "entities": [], "layouts": {}}
    msp = doc.modelspace()
    entities = list(msp)
    i = 0
    while i < len(entities):
        e = entities[i]
        t = e.dxftype()
        # An array insert is one insert per copy, row by row; a multiline one
        # polyline per element line.
        parts = list(e.multi_insert()) if t == "INSERT" and e.mcount > 1 else [e]
        if t == "MLINE":
            parts = [e] * e.dxf.style_element_count
        for part in parts:
            kind, numbers = key_numbers(part)
            if kind is not None:
                out["entities"].append({"type": t, "kind": kind, "layer": e.dxf.layer, "numbers": numbers})
        i += 1
    for layout in doc.layouts:
        if layout.name != "Model":
            count = sum(1 for e in layout if e.dxftype() != "VIEWPORT")
            viewports = sum(1 for e in layout if e.dxftype() == "VIEWPORT" and e.dxf.id != 1)
            out["layouts"][layout.name] = {"entities": count, "viewports": viewports}
    return out


def main():
    outdir = sys.argv[1]
    result = {}
    for version in ("R12", "R2000", "R2007", "R2018"):
        path = "%s/fixture-%s.dxf" % (outdir, version)
        write(version, path)
        result[version] = expectations(path)
    with open(outdir + "/expected.json", "w") as f:
        json.dump(result, f, indent=1)


if __name__ == "__main__":
    main()
