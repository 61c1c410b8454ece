// The system-variable table: one line per variable, six fields separated by
// "|": name, type letter (i integer, r real, b flag, s string, p point),
// default, range, flags ("1" read-only) and summary. Read once by
// SysVarCatalog; the order of the lines is the order of SysVarCatalog::all().

#include "engine/Commands/SysVarCatalog.h"

namespace zorva::SysVarCatalog {

std::string_view tableText() {
    static constexpr std::string_view text = R"TABLE(ANGBASE|r|0||0|Base angle (degrees) for angle 0
ANGDIR|i|0|0,1|0|Positive angle direction: 0 counterclockwise, 1 clockwise
APERTURE|i|10|1..50|0|Object snap target height in pixels
ARRAYASSOCIATIVITY|b|1||0|New arrays are associative (one editable array object)
ATTDIA|b|0||0|Attribute prompts in a dialog
ATTMODE|i|1|0,1,2|0|Attribute display: 0 off, 1 normal, 2 all
ATTREQ|b|1||0|Prompt for attribute values when inserting blocks
AUNITS|i|0|0..4|0|Angular units: 0 degrees, 1 d/m/s, 2 grads, 3 radians, 4 surveyor
AUPREC|i|0|0..8|0|Angular precision (decimals)
AUTOSNAP|i|63|0..63|0|AutoSnap marker, tooltip, magnet and tracking bits
BACKZ|r|0||1|Back clipping plane offset
BLIPMODE|b|0||0|Marker blips at picked points
CANNOSCALE|s|1:1||0|Current annotation scale
CDATE|r|||1|Current local date and time (yyyyMMdd.HHmmss)
CECOLOR|s|ByLayer||0|Color of new objects
CELTSCALE|r|1|>0|0|Linetype scale of new objects
CETRANSPARENCY|s|ByLayer||0|Transparency of new objects: ByLayer, ByBlock or 0-90
CELTYPE|s|ByLayer||0|Linetype of new objects
CELWEIGHT|s|ByLayer||0|Lineweight of new objects
CENTEREXE|r|0|>=0|0|Centre line extension
CHAMFERA|r|0|>=0|0|First chamfer distance
CHAMFERB|r|0|>=0|0|Second chamfer distance
CHAMFERC|r|0|>=0|0|Chamfer length
CHAMFERD|r|0||0|Chamfer angle
CHAMMODE|i|0|0,1|0|Chamfer input: 0 two distances, 1 length and angle
CIRCLERAD|r|0|>=0|0|Default circle radius (0 = none)
CLAYER|s|0||0|Current layer
CLEVEL|s|||0|Current level
CMDACTIVE|i|||1|Whether a command is running
CMDECHO|b|1||0|Echo prompts and input in scripts
CMDNAMES|s|||1|Name of the running command
CMLEADERSTYLE|s|Standard||0|Current multileader style
COORDS|i|1|0,1,2|0|Coordinate display on the status bar
CPLOTSTYLE|s|ByLayer||0|Plot style of new objects
CTAB|s|Model||0|Current tab (Model or a layout)
CURSORSIZE|i|5|1..100|0|Crosshair size in percent of the screen
CVPORT|i|2|1..64|0|Current viewport number
DATE|r|||1|Current date as a Julian date
DBMOD|i|||1|Whether the drawing has unsaved changes
DEFLPLSTYLE|s|ByColor||0|Default plot style for layer 0
DELOBJ|i|1|-3..3|0|Keep or delete source objects (region, extrude…)
DIMADEC|i|0|0..8|0|Angular dimension decimals
DIMALT|b|0||0|Alternate units in dimensions
DIMASZ|r|2.5|>=0|0|Arrowhead size (current dimension style)
DIMAUNIT|i|0|0..4|0|Angular dimension units
DIMBLK|s|ClosedFilled||0|Arrowhead block (current dimension style)
DIMCEN|r|2.5||0|Centre mark size
DIMCLRD|s|ByBlock||0|Dimension line color
DIMCLRE|s|ByBlock||0|Extension line color
DIMCLRT|s|ByBlock||0|Dimension text color
DIMDEC|i|0|0..8|0|Linear dimension decimals (current dimension style)
DIMDLE|r|0|>=0|0|Dimension line extension past ticks
DIMDLI|r|3.75|>=0|0|Baseline dimension spacing
DIMEXE|r|1.25|>=0|0|Extension line extension (current dimension style)
DIMEXO|r|1|>=0|0|Extension line offset (current dimension style)
DIMGAP|r|0.8||0|Gap around dimension text (current dimension style)
DIMLAYER|s|.||0|Layer for new dimensions (. = current)
DIMLFAC|r|1|>0|0|Linear measurement scale (current dimension style)
DIMLUNIT|i|2|1..6|0|Linear units for dimensions
DIMPOST|s|||0|Dimension text suffix (current dimension style)
DIMRND|r|0|>=0|0|Rounding of dimension values
DIMSCALE|r|1|>=0|0|Overall dimension scale (current dimension style)
DIMSTYLE|s|Standard||0|Current dimension style
DIMTAD|i|1|0..4|0|Vertical text placement
DIMTIH|b|0||0|Text inside extension lines horizontal
DIMTOH|b|0||0|Text outside extension lines horizontal
DIMTXT|r|2.5|>0|0|Dimension text height (current dimension style)
DIMZIN|i|8|0..15|0|Zero suppression
DISPSILH|b|0||0|Silhouette curves of solids
DONUTID|r|0.5|>=0|0|Donut inside diameter
DONUTOD|r|1|>0|0|Donut outside diameter
DRAGMODE|i|2|0,1,2|0|Dragging display
DWGCODEPAGE|s|UTF-8||1|Text encoding of the drawing
DWGNAME|s|||1|File name of the drawing
DWGPREFIX|s|||1|Folder of the drawing file
DWGTITLED|i|||1|Whether the drawing has been saved under a name
DYNMODE|i|3|-3..3|0|Dynamic input (pointer and dimensional)
DYNPICOORDS|i|0|0,1|0|Dynamic input coordinates: 0 relative, 1 absolute
ELEVATION|r|0||0|Current elevation of new objects
EXPERT|i|0|0..5|0|Suppress "are you sure" prompts
EXTMAX|p|||1|Upper-right corner of the drawing extents
EXTMIN|p|||1|Lower-left corner of the drawing extents
FACETRES|r|0.5|0.01..10|0|Smoothness of shaded solids
FILEDIA|b|1||0|File dialogs (0 = type names on the command line)
FILLETRAD|r|0|>=0|0|Current fillet radius
FILLMODE|b|1||0|Fill solids, wide polylines and hatches
FONTALT|s|Helvetica||0|Alternate font for missing fonts
GRIDMODE|b|1||0|Grid display
GRIDUNIT|p|100||0|Grid spacing
GRIPBLOCK|b|0||0|Grips inside blocks
GRIPS|i|1|0,1,2|0|Grip display
GRIPSIZE|i|5|1..255|0|Grip size in pixels
HIGHLIGHT|b|1||0|Selection highlighting
HPANG|r|0||0|Hatch pattern angle
HPASSOC|b|1||0|Associative hatches
HPCOLOR|s|.||0|Hatch color (. = current)
HPGAPTOL|r|0|0..5000|0|Gap tolerance when detecting hatch boundaries
HPNAME|s|ANSI31||0|Hatch pattern
HPORIGIN|p|0,0||0|Hatch origin
HPSCALE|r|1|>0|0|Hatch pattern scale
HPSEPARATE|b|0||0|Separate hatch per boundary
HPTRANSPARENCY|s|use current||0|Hatch transparency
PLOTTRANSPARENCY|b|1||0|Plots show object and layer transparency
INSBASE|p|0,0||0|Insertion base point of the drawing
INSNAME|s|||0|Default block name for INSERT
INSUNITS|i|4|0..24|0|Drawing units for inserted content
ISOLINES|i|4|0..2047|0|Contour lines on curved solid surfaces
LASTANGLE|r|||1|End angle of the last arc
LASTPOINT|p|||1|Last point entered
LAYERFILTER|s|||0|Layer filter shown in the layer panel
LAYEREVAL|i|0|0,1,2|0|New layer evaluation
LAYERNOTIFY|i|0|0..15|0|New layer notification
LENSLENGTH|r|50|>0|0|Perspective lens length
LIMCHECK|b|0||0|Prevent drawing outside the limits
LIMMAX|p|420,297||0|Upper-right drawing limit
LIMMIN|p|0,0||0|Lower-left drawing limit
LOCALE|s|en||1|Language code of the user's locale
LOGINNAME|s|||1|Login name of the user
LTSCALE|r|1|>0|0|Global linetype scale
LUNITS|i|2|1..5|0|Linear units: 1 scientific, 2 decimal, 3 engineering, 4 architectural, 5 fractional
LUPREC|i|0|0..8|0|Linear precision (decimals)
LWDEFAULT|r|0.25|0..2.11|0|Default lineweight (mm)
LWDISPLAY|b|1||0|Show lineweights
LWUNITS|i|1|0,1|0|Lineweight units: 0 inches, 1 millimetres
MAXACTVP|i|64|2..64|0|Maximum active viewports
MEASUREINIT|i|1|0,1|0|Initial units: 0 imperial, 1 metric
MEASUREMENT|i|1|0,1|0|Hatch/linetype units: 0 imperial, 1 metric
MILLISECS|i|||1|Milliseconds since the computer was started
MIRRHATCH|b|0||0|Mirror hatch patterns
MIRRTEXT|b|0||0|Mirror text (1) or keep it readable (0)
MTEXTED|s|Internal||0|Multiline text editor
OFFSETDIST|r|100||0|Offset distance (-1 = through)
OFFSETGAPTYPE|i|0|0,1,2|0|Offset of closed polylines: extend, fillet, chamfer
ORTHOMODE|b|0||0|Orthogonal drawing mode
OSMODE|i|4133|0..32767|0|Running object snap modes (bit code)
OSNAPCOORD|i|2|0,1,2|0|Typed coordinates override running snaps
OTRACK|b|1||0|Object snap tracking
PDMODE|i|0|0..100|0|Point display style
PDSIZE|r|0||0|Point display size
PEDITACCEPT|b|0||0|Convert selected lines to polylines without asking
PELLIPSE|b|0||0|Ellipses drawn as polylines
PERIMETER|r|||1|Perimeter from the last AREA/LIST
PICKADD|i|2|0,1,2|0|Selection adds (1/2) or replaces (0)
PICKAUTO|i|5|0..7|0|Automatic window selection
PICKBOX|i|3|0..50|0|Selection box size in pixels
PICKDRAG|i|0|0,1,2|0|Selection window by dragging
PICKFIRST|b|1||0|Noun-verb selection
PICKSTYLE|i|1|0..3|0|Group and associative hatch selection
PLATFORM|s|||1|Operating system version
PLINEGEN|b|0||0|Linetype pattern continuous around polyline vertices
PLINEWID|r|0|>=0|0|Default polyline width
POLARADDANG|s|||0|Additional polar tracking angles
POLARANG|r|45|>0|0|Polar tracking increment (degrees)
POLARDIST|r|0|>=0|0|Polar snap distance
POLARMODE|b|1||0|Polar tracking
POLYSIDES|i|4|3..1024|0|Default number of polygon sides
PROJECTNAME|s|||0|Project name of the drawing
PSLTSCALE|b|1||0|Paper-space linetype scaling
QTEXTMODE|b|0||0|Quick text (boxes instead of text)
REGENMODE|b|1||0|Automatic regeneration
SAVETIME|i|10|0..600|0|Automatic save interval (minutes)
SELECTIONCYCLING|i|2|0,1,2|0|Selection cycling for overlapping objects
SELECTIONPREVIEW|i|3|0..3|0|Selection preview highlight
SELECTSIMILARMODE|i|130|0..255|0|Properties matched by SELECTSIMILAR
SHORTCUTMENU|i|11|0..31|0|Right-click menus
SKETCHINC|r|1|>0|0|SKETCH record increment
SNAPANG|r|0||0|Snap/grid rotation (degrees)
SNAPBASE|p|0,0||0|Snap/grid origin
SNAPMODE|b|0||0|Grid snap
SNAPSTYL|i|0|0,1|0|Snap style: 0 rectangular, 1 isometric
SNAPTYPE|i|0|0,1|0|Snap type: 0 grid, 1 polar
SNAPUNIT|p|100||0|Snap spacing
SPLFRAME|b|0||0|Show spline control frames
SPLINESEGS|i|8|-32768..32767|0|Segments per spline patch
SURFTAB1|i|6|2..32766|0|Mesh density in M
SURFTAB2|i|6|2..32766|0|Mesh density in N
TABMODE|b|0||0|Tablet mode
TDCREATE|r|||1|Creation date of the drawing as a Julian date
TDUPDATE|r|||1|Date of the last update as a Julian date
TEMPPREFIX|s|||1|Folder for temporary files
TEXTEVAL|b|0||0|Evaluate text input as expressions
TEXTFILL|b|1||0|Fill TrueType text
TEXTQLTY|i|50|0..100|0|Text resolution
TEXTSIZE|r|250|>0|0|Default text height
TEXTSTYLE|s|Standard||0|Current text style
THICKNESS|r|0||0|Current 3D thickness
TILEMODE|b|1||0|Model (1) or layout (0) tab
TOOLTIPS|b|1||0|Tooltips on toolbars and palettes
TRACEWID|r|1|>=0|0|Default TRACE width
TRANSPARENCYDISPLAY|b|1||0|Display object and layer transparency
TRIMMODE|b|1||0|Trim edges when filleting/chamfering
UCSFOLLOW|b|0||0|Plan view when the UCS changes
UCSICON|i|3|0..3|0|UCS icon display
UCSNAME|s|||1|Name of the current user coordinate system
UCSORG|p|||1|Origin of the current user coordinate system
UNDOCTL|i|||1|Undo state (5 with undo steps, 1 without)
UNITMODE|b|0||0|Unit display format
USERI1|i|0||0|User integer 1
USERI2|i|0||0|User integer 2
USERR1|r|0||0|User real 1
USERR2|r|0||0|User real 2
USERS1|s|||0|User string 1
USERS2|s|||0|User string 2
VIEWCTR|p|||1|Centre of the current view
VIEWSIZE|r|||1|Height of the current view
VISRETAIN|b|1||0|Retain xref layer settings
VTENABLE|i|3|0..7|0|Smooth view transitions
WHIPARC|b|0||0|Smooth circle and arc display
WORLDUCS|i|||1|Whether the user coordinate system is the world frame
XCLIPFRAME|i|2|0,1,2|0|Xref clip boundary display
XREFNOTIFY|i|2|0,1,2|0|Changed xref notification
ZOOMFACTOR|i|60|3..100|0|Mouse wheel zoom step
ZOOMWHEEL|b|0||0|Reverse wheel zoom direction)TABLE";
    return text;
}

}  // namespace zorva::SysVarCatalog
