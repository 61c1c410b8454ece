#pragma once
// A small house plan used by the render and SVG tests and for the picture in
// docs/sample-plan.png: walls joined at corners and a T-junction, a door, two
// windows, a slab, a room, a column, a grid line and drafting entities of the
// common kinds (lines, a circle, an arc, a polyline with bulges, text and a
// hatch). Millimetres.

#include "engine/Model/Document.h"

namespace zorva::testing {

struct SamplePlan {
    ZorvaDocument doc;
    std::int64_t north = 0, east = 0, south = 0, west = 0, partition = 0;
    std::int64_t door = 0, window = 0, slab = 0, room = 0;
    std::int64_t line = 0, circle = 0, arc = 0, polyline = 0, text = 0, hatch = 0;
};

inline SamplePlan samplePlan() {
    SamplePlan s;
    ZorvaDocument& doc = s.doc;
    auto wall = [&](Vec2 a, Vec2 b, double thickness) {
        WallGeom w;
        w.start = a;
        w.end = b;
        w.thickness = thickness;
        w.height = 2700;
        return doc.addElement(w);
    };
    // Exterior walls run counter-clockwise round a 6 m by 4 m house.
    s.south = wall({0, 0}, {6000, 0}, 250);
    s.east = wall({6000, 0}, {6000, 4000}, 250);
    s.north = wall({6000, 4000}, {0, 4000}, 250);
    s.west = wall({0, 4000}, {0, 0}, 250);
    s.partition = wall({3500, 0}, {3500, 4000}, 120);

    OpeningGeom door;
    door.kind = OpeningKind::door;
    door.hostWall = s.partition;
    door.offset = 1200;
    door.width = 900;
    door.height = 2100;
    s.door = doc.addElement(door);
    OpeningGeom entrance = door;
    entrance.hostWall = s.south;
    entrance.offset = 1800;
    entrance.width = 1000;
    doc.addElement(entrance);

    OpeningGeom window;
    window.kind = OpeningKind::window;
    window.hostWall = s.north;
    window.offset = 1500;
    window.width = 1600;
    window.height = 1200;
    window.sill = 900;
    s.window = doc.addElement(window);
    window.hostWall = s.east;
    window.offset = 2000;
    window.width = 1200;
    doc.addElement(window);

    SlabGeom slab;
    slab.boundary = {{-125, -125}, {6125, -125}, {6125, 4125}, {-125, 4125}};
    slab.thickness = 200;
    s.slab = doc.addElement(slab);

    SpaceGeom room;
    room.boundary = {{3560, 125}, {5875, 125}, {5875, 3875}, {3560, 3875}};
    room.name = "Kitchen";
    room.number = "02";
    s.room = doc.addElement(room);

    ColumnGeom column;
    column.position = {1750, 2000};
    column.width = 300;
    column.depth = 300;
    column.height = 2700;
    doc.addElement(column);

    GridLineGeom grid;
    grid.start = {0, -1500};
    grid.end = {0, 5500};
    grid.label = "A";
    grid.heads = "both";
    doc.addElement(grid);

    // Drafting: a terrace outline, a tree, a path arc, a bulged bench, a note
    // and a paved area.
    doc.ensureLayer("SITE");
    s.line = doc.add(Geometry(LineGeom{{-1000, -1000}, {7000, -1000}}), "SITE", ColorRef::byLayer());
    s.circle = doc.add(Geometry(CircleGeom{{7600, 3200}, 600}), "SITE", ColorRef::aci(3));
    s.arc = doc.add(Geometry(ArcGeom{{6000, 0}, 1200, -kPi / 2, 0}), "SITE", ColorRef::aci(1));
    PolylineGeom bench;
    bench.vertices = {{{500, -1800}, 0}, {{2500, -1800}, -0.5}, {{2500, -2400}, 0}, {{500, -2400}, -0.5}};
    bench.closed = true;
    s.polyline = doc.add(Geometry(bench), "SITE", ColorRef::rgb(200, 120, 40));
    TextGeom note;
    note.position = {500, 4600};
    note.height = 250;
    note.content = "SAMPLE HOUSE 1:100";
    note.style = "Standard";
    s.text = doc.add(Geometry(note), "0", ColorRef::byLayer());
    HatchGeom paving;
    paving.loops = {{{{3000, -2600}, 0}, {{5500, -2600}, 0}, {{5500, -1300}, 0}, {{3000, -1300}, 0}}};
    paving.pattern = "ANSI31";
    paving.scale = 20;
    s.hatch = doc.add(Geometry(paving), "SITE", ColorRef::aci(8));
    return s;
}

}  // namespace zorva::testing
