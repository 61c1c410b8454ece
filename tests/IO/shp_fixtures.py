"""Writes the shapefile fixtures of GISFormatsTest into the folder given."""
import os
import sys

import shapefile

out = sys.argv[1]

# Local metres (no .prj, projected bounds): one polygon Z whose ring repeats
# its first point, one two-part polyline Z with varying heights.
with shapefile.Writer(os.path.join(out, "site"), shapeType=shapefile.POLYGONZ) as w:
    w.field("NAME", "C")
    w.field("HEIGHT", "N", decimal=2)
    ring = [[1000, 2000, 12.5], [1010, 2000, 12.5], [1010, 2010, 12.5], [1000, 2010, 12.5], [1000, 2000, 12.5]]
    w.polyz([ring])
    w.record("Block A", 10)
    flat = [[1000, 2000, 0], [1005, 2000, 0], [1005, 2005, 0], [1000, 2000, 0]]
    w.polyz([flat])
    w.record("Ground", None)

with shapefile.Writer(os.path.join(out, "roads"), shapeType=shapefile.POLYLINEZ) as w:
    w.field("Elev", "N", decimal=2)
    w.linez([[[1000, 2000, 1], [1001, 2000, 1.2505]], [[1002, 2000, 1.3], [1003, 2000, 1.3], [1004, 2000, 1.3]]])
    w.record(3.25)

# UTM 33 north by the .prj: a point on the zone's central meridian at the equator.
with shapefile.Writer(os.path.join(out, "survey"), shapeType=shapefile.POINTZ) as w:
    w.field("ELEVATION", "N", decimal=3)
    w.pointz(500000, 0, 7.5)
    w.record(3.25)
    w.pointz(501000, 1000, 8)
    w.record(None)
with open(os.path.join(out, "survey.prj"), "w") as f:
    f.write('PROJCS["WGS_1984_UTM_Zone_33N",GEOGCS["GCS_WGS_1984",DATUM["D_WGS_1984",'
            'SPHEROID["WGS_1984",6378137.0,298.257223563]]],PROJECTION["Transverse_Mercator"]]')
