#include "cli/McpCatalog.h"

#include "cli/McpServer.h"

#include <boost/json.hpp>

#include <initializer_list>
#include <utility>

namespace zorva::McpCatalog {
namespace {

namespace json = boost::json;

// One parameter schema: a type (empty for the free-form `entity` and
// `element`), then whatever else the row needs.
json::object param(std::string_view type, std::string_view description = {}) {
    json::object p;
    if (!type.empty()) p["type"] = type;
    if (!description.empty()) p["description"] = description;
    return p;
}

json::object arrayOf(std::string_view itemType, std::string_view description = {}) {
    json::object p = param("array", description);
    p["items"] = json::object{{"type", itemType}};
    return p;
}

json::object enumOf(std::initializer_list<std::string_view> values) {
    json::object p = param("string");
    json::array list;
    for (std::string_view v : values) list.emplace_back(v);
    p["enum"] = std::move(list);
    return p;
}

json::value tool(std::string_view name, std::string_view title, std::string_view description,
                 std::initializer_list<std::pair<std::string_view, json::object>> properties,
                 std::vector<std::string> required = {}) {
    json::object props;
    for (const auto& [key, schema] : properties) props[key] = schema;
    return json::object{{"name", name},
                        {"title", title},
                        {"description", description},
                        {"inputSchema", McpServer::schema(props, required)}};
}

json::object formatEnum() { return enumOf({"json", "csv"}); }

}  // namespace

const std::vector<std::string>& exportFormats() {
    static const std::vector<std::string> formats = {
        "dxf",  "dxf12", "svg",  "ifc",     "ifczip",  "obj",        "stl",   "glb",   "3mf",    "usda",
        "usdz", "step",  "ply",  "plt",     "xlsx",    "csv",        "geojson", "points", "analytical", "gbxml",
        "cobie", "dae",  "dwg",  "kml",     "kmz",     "bcf",        "boq",   "svglayers", "zorva"};
    return formats;
}

json::array baseTools() {
    json::object exportFormat = param("string");
    json::array formats;
    for (const std::string& f : exportFormats()) formats.emplace_back(f);
    exportFormat["enum"] = std::move(formats);

    json::array tools;
    tools.push_back(tool(
        "run_command", "Run command",
        "Runs one or more command lines (newline-separated) against the document, e.g. \"LINE 0,0 1000,0 \" or "
        "\"WALL 0,0 5000,0 \". Unanswered prompts get Enter. Returns the command log (the last `maxLines` lines "
        "when long). With a progressToken in _meta, every log line is also streamed as a notifications/progress "
        "message while the commands run (and as notifications/message when logging is enabled).",
        {{"command", param("string", "Command line(s)")},
         {"maxLines", param("integer", "Return at most this many (last) log lines; default 500")}},
        {"command"}));
    tools.push_back(tool("get_document_summary", "Document summary",
                         "Project info, units, layers, levels, entity/element counts by type and model bounds.", {}));
    tools.push_back(tool("get_document", "Full document", "The whole document as .zorva JSON (can be large).", {}));
    tools.push_back(tool("list_entities", "List entities",
                         "2D/3D drafting entities (line, circle, arc, polyline, text, dimension, hatch, insert, "
                         "solid\u2026) with geometry.",
                         {{"type", param("string")}, {"layer", param("string")}, {"limit", param("integer")}}));
    tools.push_back(tool("list_elements", "List BIM elements",
                         "Building elements (wall, slab, column, beam, door, window, roof, stair, railing, space, "
                         "curtainWall, component, grid).",
                         {{"type", param("string")}, {"level", param("integer")}}));
    tools.push_back(tool("add_entity", "Add entity",
                         "Adds drafting entities. Geometry uses the .zorva JSON format with a \"type\"; points may be "
                         "[x,y]. Example: {\"type\":\"line\",\"a\":[0,0],\"b\":[1000,0],\"layer\":\"0\"}. Pass an "
                         "array to add several. Units are millimetres, angles radians.",
                         {{"entity", param("", "Entity object or array of objects")}}, {"entity"}));
    tools.push_back(tool("add_element", "Add BIM element",
                         "Adds building elements, e.g. {\"type\":\"wall\",\"start\":[0,0],\"end\":[5000,0],"
                         "\"thickness\":200,\"height\":3000} or {\"type\":\"door\",\"hostWall\":12,\"offset\":1500,"
                         "\"width\":900}. Optional level, layer, material, name, props.",
                         {{"element", param("", "Element object or array of objects")}}, {"element"}));
    tools.push_back(tool("update_entity", "Update entity or element",
                         "Patches an entity/element by id. Keys: layer, color, linetype, lineweight, props, level, "
                         "name, material, geometry, or any geometry field directly.",
                         {{"id", param("integer")}, {"patch", param("object")}}, {"id", "patch"}));
    tools.push_back(tool("delete", "Delete",
                         "Deletes entities/elements by id (hosted doors/windows go with their wall).",
                         {{"ids", arrayOf("integer")}}, {"ids"}));
    tools.push_back(tool("save", "Save",
                         "Saves the document as .zorva (to `path`, or to the file it was opened from).",
                         {{"path", param("string")}}));
    tools.push_back(tool(
        "export", "Export",
        "Exports to dxf, dxf12, svg (2D plan of a level), ifc, ifczip, obj (+mtl), stl, glb, 3mf, usda, usdz, step "
        "(AP214 faceted B-rep), ply, plt (HP-GL/2), xlsx (schedules workbook), csv (schedules), geojson, points, "
        "analytical (structural model JSON), gbxml (energy model), cobie (COBie 2.4 xlsx), dae (COLLADA), kml/kmz "
        "(Google Earth, geolocated), bcf (markups as BCF 2.1), boq (bill of quantities CSV/XLSX), svglayers, dwg "
        "(needs an installed converter) or zorva.",
        {{"path", param("string")}, {"format", exportFormat}, {"level", param("integer")}}, {"path"}));
    tools.push_back(tool("list_commands", "List commands", "All command names, aliases, categories and summaries.",
                         {{"category", param("string")}}));
    tools.push_back(tool("undo", "Undo", "Undoes the last change.", {}));
    tools.push_back(tool(
        "import_file", "Import file",
        "Imports a file into the document (merged with new ids): .zorva, .dxf, .dwg (via an installed ODA/LibreDWG "
        "converter), .ifc/.ifczip (walls/slabs/columns/beams/doors/windows/spaces/ramps/footings become BIM "
        "elements, other products meshes), .svg, .obj, .stl, .3mf, .gltf/.glb, .ply, .off, .amf, .dae, .step "
        "(polyhedral), .cityjson, .geojson (EPSG:4326/3857/UTM), .shp, .osm, .asc (elevation grid \u2192 "
        "toposurface), .xlsx (tables), .csv/.txt survey points, .xyz/.pts point clouds. Returns the new ids and a "
        "summary.",
        {{"path", param("string")},
         {"format", param("string", "Override the format detected from the extension")},
         {"offset", arrayOf("number", "[dx, dy] move in drawing units")}},
        {"path"}));
    tools.push_back(tool("takeoff", "Quantity takeoff",
                         "Quantities of BIM elements (SI units): wall length/net area/volume per type and material "
                         "(openings deducted), slabs, roofs, columns, beams, door/window/opening counts, spaces; plus "
                         "material volumes. format=csv returns CSV text.",
                         {{"level", param("integer")}, {"format", formatEnum()}}));
    tools.push_back(tool("cost_estimate", "Cost estimate",
                         "Cost of the takeoff from unit rates: `prices` (object like {\"currency\":\"EUR\","
                         "\"wall:area\":45,\"door:count\":350} or {\"prices\":[{category,type,measure,price}]}), a "
                         "JSON file `path`, or the drawing's COST:<category>[:<type>]:<measure> variables.",
                         {{"prices", param("object")}, {"path", param("string")}, {"format", formatEnum()}}));
    tools.push_back(tool("room_schedule", "Room schedule",
                         "Rooms with net area (minus columns), gross area (to wall centre lines), perimeter, height "
                         "and volume.",
                         {{"level", param("integer")}, {"format", formatEnum()}}));
    tools.push_back(tool("clash", "Clash detection",
                         "Hard clashes between BIM elements and 3D solids (mesh bounding boxes then triangle-triangle "
                         "tests; touching, hosted and joined elements ignored). Optional `ids` limits one side of each "
                         "pair.",
                         {{"tolerance", param("number")}, {"ids", arrayOf("integer")},
                          {"includeSpaces", param("boolean")}}));
    tools.push_back(tool("check_model", "Check model",
                         "Model audit: walls without height/length, openings wider than or outside their host, "
                         "overlapping or duplicate walls, room problems (unnamed, duplicate numbers, overlapping, "
                         "self-intersecting), duplicate entities, missing levels. Each issue has ids and a zoom box.",
                         {}));
    tools.push_back(tool("sun_position", "Sun position",
                         "Sun azimuth (clockwise from north) and altitude, sunrise/sunset for an ISO date-time (e.g. "
                         "2025-06-21T14:30:00+03:00) at the project location or given latitude/longitude.",
                         {{"datetime", param("string")}, {"latitude", param("number")}, {"longitude", param("number")}},
                         {"datetime"}));
    return tools;
}

const json::value& batchTool() {
    static const json::value definition = tool(
        "run_batch", "Run batch jobs",
        "Runs batch jobs headless (each on its own document): open or import files, run command lines or a .scr "
        "script, write outputs in any export format, write tool reports (JSON/CSV) and save. Pass `path` to a jobs "
        "JSON file or `jobs` inline: [{\"input\":\"a.zorva\",\"commands\":[\"WALL 0,0 5000,0 \"],\"outputs\":"
        "[\"a.dxf\",{\"path\":\"a.ifc\"}],\"reports\":[{\"tool\":\"takeoff\",\"path\":\"q.csv\",\"arguments\":"
        "{\"format\":\"csv\"}}],\"save\":\"out.zorva\"}]. The open document is not changed.",
        {{"path", param("string")}, {"jobs", arrayOf("object")}, {"stopOnError", param("boolean")}});
    return definition;
}

json::array publishedTools() {
    json::array tools = baseTools();
    // The agent toolkit's read-only analysis tools and its document-changing
    // markup tools stand here, between sun_position and run_batch, once that
    // toolkit is part of the engine.
    tools.push_back(batchTool());
    return tools;
}

}  // namespace zorva::McpCatalog
