// USD text layers and USDZ packages into mesh entities and materials.
//
// The reader is deliberately shallow: it walks the layer line by line,
// tracks prim nesting by braces, and picks out a fixed set of attributes
// (mesh points and faces, display colour, transform operations, material
// bindings and the UsdPreviewSurface / UsdUVTexture inputs). Everything else
// in the format is passed over, so a layer written by any tool reads without
// error; only arrays and tuples may continue over following lines.
//
// Example: in
//     def Xform "A" {
//         double3 xformOp:translate = (10, 0, 0)
//         uniform token[] xformOpOrder = ["xformOp:translate"]
//         def Mesh "M" { point3f[] points = [(1, 0, 0), ...] ... }
//     }
// the mesh's points are moved by A's translation, then scaled from stage
// units (centimetres unless metersPerUnit says otherwise) to millimetres and
// turned from Y up to Z up.

#include "engine/IO/UsdFormat.h"

#include "engine/IO/FormatDetection.h"
#include "engine/IO/MeshImporters.h"
#include "engine/IO/MeshTextScan.h"
#include "engine/IO/ZipArchive.h"
#include "engine/Math/AtomicWrite.h"
#include "engine/Math/PathSupport.h"
#include "engine/Math/Utf8.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>
#include <unordered_map>

namespace zorva {

namespace fs = std::filesystem;

// ---- USDMatrix ------------------------------------------------------------------

USDMatrix USDMatrix::translation(double x, double y, double z) {
    USDMatrix r;
    r.m[3] = x;
    r.m[7] = y;
    r.m[11] = z;
    return r;
}

USDMatrix USDMatrix::scaling(double x, double y, double z) {
    USDMatrix r;
    r.m[0] = x;
    r.m[5] = y;
    r.m[10] = z;
    return r;
}

USDMatrix USDMatrix::rot(char axis, double degrees) {
    const double a = degrees * 3.141592653589793 / 180, c = std::cos(a), s = std::sin(a);
    USDMatrix r;
    if (axis == 'X') r.m = {1, 0, 0, 0, 0, c, -s, 0, 0, s, c, 0, 0, 0, 0, 1};
    else if (axis == 'Y') r.m = {c, 0, s, 0, 0, 1, 0, 0, -s, 0, c, 0, 0, 0, 0, 1};
    else r.m = {c, -s, 0, 0, s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    return r;
}

USDMatrix operator*(const USDMatrix& a, const USDMatrix& b) {
    USDMatrix c;
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k)
            c.m[4 * r + k] = a.m[4 * r] * b.m[k] + a.m[4 * r + 1] * b.m[4 + k] + a.m[4 * r + 2] * b.m[8 + k] +
                             a.m[4 * r + 3] * b.m[12 + k];
    return c;
}

Vec3 USDMatrix::apply(Vec3 p) const {
    return {m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3], m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7],
            m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]};
}

std::optional<USDMatrix> USDMatrix::inverse() const {
    const double a = m[0], b = m[1], c = m[2], d = m[4], e = m[5], f = m[6], g = m[8], h = m[9], i = m[10];
    const double det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    if (!(std::fabs(det) > 1e-15)) return std::nullopt;  // also NaN
    USDMatrix r;
    const double adj[9] = {e * i - f * h, c * h - b * i, b * f - c * e, f * g - d * i, a * i - c * g,
                           c * d - a * f, d * h - e * g, b * g - a * h, a * e - b * d};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) r.m[4 * row + col] = adj[3 * row + col] / det;
    const double t[3] = {m[3], m[7], m[11]};
    for (int row = 0; row < 3; ++row)
        r.m[4 * row + 3] = -(r.m[4 * row] * t[0] + r.m[4 * row + 1] * t[1] + r.m[4 * row + 2] * t[2]);
    r.m[12] = r.m[13] = r.m[14] = 0;
    r.m[15] = 1;
    return r;
}

std::optional<USDMatrix> USDMatrix::op(std::string_view name, const std::vector<double>& a) {
    // The kind is the second ":"-separated piece (empty pieces ignored).
    std::vector<std::string_view> pieces;
    for (std::size_t i = 0; i < name.size();) {
        std::size_t j = name.find(':', i);
        if (j == std::string_view::npos) j = name.size();
        if (j > i) pieces.push_back(name.substr(i, j - i));
        i = j + 1;
    }
    if (pieces.size() < 2) return std::nullopt;
    const std::string_view kind = pieces[1];
    const std::size_t n = a.size();
    if (kind == "translate") return n >= 3 ? std::optional(translation(a[0], a[1], a[2])) : std::nullopt;
    if (kind == "scale") {
        if (n >= 3) return scaling(a[0], a[1], a[2]);
        if (n >= 1) return scaling(a[0], a[0], a[0]);
        return std::nullopt;
    }
    if (kind == "rotateX" || kind == "rotateY" || kind == "rotateZ")
        return n >= 1 ? std::optional(rot(kind.back(), a[0])) : std::nullopt;
    if (kind == "orient") {
        if (n < 4) return std::nullopt;
        double w = a[0], x = a[1], y = a[2], z = a[3];
        const double len = std::sqrt(w * w + x * x + y * y + z * z);
        if (!(len > 1e-12)) return std::nullopt;
        w /= len, x /= len, y /= len, z /= len;
        USDMatrix r;
        r.m = {1 - 2 * (y * y + z * z), 2 * (x * y - w * z),     2 * (x * z + w * y),     0,
               2 * (x * y + w * z),     1 - 2 * (x * x + z * z), 2 * (y * z - w * x),     0,
               2 * (x * z - w * y),     2 * (y * z + w * x),     1 - 2 * (x * x + y * y), 0,
               0,                       0,                       0,                       1};
        return r;
    }
    if (kind == "transform") {
        if (n < 16) return std::nullopt;
        USDMatrix r;  // the file writes row vectors: transpose
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 4; ++col) r.m[4 * row + col] = a[4 * col + row];
        return r;
    }
    if (kind.size() == 9 && kind.starts_with("rotate")) {
        if (n < 3) return std::nullopt;
        USDMatrix r;
        for (char letter : kind.substr(6)) {
            const double angle = letter == 'X' ? a[0] : letter == 'Y' ? a[1] : letter == 'Z' ? a[2] : 0;
            r = rot(letter, angle) * r;
        }
        return r;
    }
    return std::nullopt;
}

namespace USDImporter {

USDError USDError::binary() {
    return {Kind::binary,
            "Binary USD (usdc) is not supported; export the file as USDA (text) or USDZ with a USDA layer."};
}

USDError USDError::empty() { return {Kind::empty, "No meshes found in the USD file."}; }

// ---- the text reader -------------------------------------------------------------

namespace {

bool usdContains(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }

bool usdNumberChar(char c) { return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'; }

// Optional sign, digits with an optional point, optional exponent.
std::optional<double> usdDecimal(std::string_view token) {
    std::string_view body = token;
    if (!body.empty() && (body[0] == '+' || body[0] == '-')) body.remove_prefix(1);
    if (body.empty() || body[0] == '+' || body[0] == '-') return std::nullopt;
    double v = 0;
    const auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), v);
    if (ec != std::errc() || end != body.data() + body.size()) return std::nullopt;
    return token[0] == '-' ? -v : v;
}

// Whole numbers for counts and indices: a value that is not finite or lies
// outside the 64-bit range is dropped rather than converted.
std::vector<std::int64_t> usdIntegers(const std::vector<double>& values) {
    std::vector<std::int64_t> out;
    out.reserve(values.size());
    for (double v : values)
        if (std::isfinite(v) && v > -9.2e18 && v < 9.2e18) out.push_back(static_cast<std::int64_t>(v));
    return out;
}

// Pieces of `s` split at `sep`, empty pieces dropped.
std::vector<std::string_view> usdSplit(std::string_view s, char sep) {
    std::vector<std::string_view> out;
    for (std::size_t i = 0; i <= s.size();) {
        std::size_t j = s.find(sep, i);
        if (j == std::string_view::npos) j = s.size();
        if (j > i) out.push_back(s.substr(i, j - i));
        i = j + 1;
    }
    return out;
}

std::optional<double> usdFirstAfterEquals(std::string_view line) {
    const auto pieces = usdSplit(line, '=');
    if (pieces.empty()) return std::nullopt;
    const std::vector<double> v = numbers(pieces.back());
    if (v.empty()) return std::nullopt;
    return v.front();
}

void usdAttribute(Prim& prim, std::string_view line, std::size_t& index, const std::vector<std::string_view>& lines,
                  const AssetResolver& assets) {
    const bool eq = usdContains(line, "=");
    if (usdContains(line, "points =") && usdContains(line, "point3f[]")) {
        const std::vector<double> v = numbers(value(line, index, lines));
        prim.points.clear();
        prim.points.reserve(v.size() / 3);
        for (std::size_t k = 0; k + 2 < v.size(); k += 3) prim.points.push_back({v[k], v[k + 1], v[k + 2]});
    } else if (usdContains(line, "faceVertexCounts") && eq) {
        prim.counts = usdIntegers(numbers(value(line, index, lines)));
    } else if (usdContains(line, "faceVertexIndices") && eq) {
        prim.indices = usdIntegers(numbers(value(line, index, lines)));
    } else if (usdContains(line, "xformOpOrder") && eq) {
        const std::string v = value(line, index, lines);
        const auto pieces = usdSplit(v, '"');
        std::vector<std::string> order;
        for (std::size_t k = 1; k < pieces.size(); k += 2) order.emplace_back(pieces[k]);
        prim.opOrder = std::move(order);
    } else if (usdContains(line, "xformOp:") && eq) {
        const std::size_t start = line.find("xformOp:");
        const std::size_t end = line.find_first_of(" =", start);
        const std::string name(line.substr(start, end - start));
        if (auto m = USDMatrix::op(name, numbers(value(line, index, lines)))) prim.ops.emplace_back(name, *m);
    } else if (usdContains(line, "primvars:displayColor") && eq) {
        const std::vector<double> v = numbers(value(line, index, lines));
        if (v.size() >= 3) prim.displayColor = RGBA(v[0], v[1], v[2], 1);
    } else if (usdContains(line, "material:binding") && usdContains(line, "<")) {
        const std::size_t open = line.find('<'), close = line.rfind('>');
        if (close != std::string_view::npos && close > open)
            prim.binding = std::string(line.substr(open + 1, close - open - 1));
    } else if (usdContains(line, "inputs:diffuseColor.connect")) {
        // A texture connection: the colour comes from the image, not this line.
    } else if (usdContains(line, "inputs:diffuseColor") && eq) {
        const std::vector<double> v = numbers(value(line, index, lines));
        if (v.size() >= 3) prim.color = RGBA(v[0], v[1], v[2], 1);
    } else if (usdContains(line, "inputs:roughness") && eq) {
        prim.roughness = usdFirstAfterEquals(line);
    } else if (usdContains(line, "inputs:metallic") && eq) {
        prim.metallic = usdFirstAfterEquals(line);
    } else if (usdContains(line, "inputs:opacity") && eq) {
        prim.opacity = usdFirstAfterEquals(line);
    } else if (usdContains(line, "inputs:file") && usdContains(line, "@")) {
        const std::size_t first = line.find('@'), second = line.find('@', first + 1);
        if (second != std::string_view::npos) prim.file = assets(line.substr(first + 1, second - first - 1));
    }
}

}  // namespace

std::vector<double> numbers(std::string_view text) {
    std::vector<double> out;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && usdNumberChar(text[i])) continue;
        if (i > start)
            if (auto v = usdDecimal(text.substr(start, i - start))) out.push_back(*v);
        start = i + 1;
    }
    return out;
}

std::string value(std::string_view line, std::size_t& index, const std::vector<std::string_view>& lines) {
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return {};
    std::string out(line.substr(eq + 1));
    const std::string_view head = MeshText::trimmed(out);
    if (head.empty() || (head[0] != '[' && head[0] != '(')) return out;
    const char opener = head[0], closer = opener == '[' ? ']' : ')';
    const auto balance = [&](std::string_view s) {
        return std::count(s.begin(), s.end(), opener) - std::count(s.begin(), s.end(), closer);
    };
    for (std::ptrdiff_t depth = balance(out); depth > 0 && index + 1 < lines.size();) {
        ++index;
        out += ' ';
        out += lines[index];
        depth += balance(lines[index]);
    }
    return out;
}

void mergeShader(const Prim& shader, Prim& into) {
    if (shader.color) into.color = shader.color;
    if (shader.roughness) into.roughness = shader.roughness;
    if (shader.metallic) into.metallic = shader.metallic;
    if (shader.opacity) into.opacity = shader.opacity;
    if (shader.file) into.file = shader.file;
}

Layer layer(std::string_view text, const AssetResolver& assets) {
    std::vector<std::string_view> lines;
    for (std::size_t start = 0, i = 0; i <= text.size();) {
        const std::size_t n = i < text.size() ? MeshText::breakLength(text, i) : 1;
        if (!n) {
            ++i;
            continue;
        }
        if (i > start) lines.push_back(text.substr(start, i - start));
        i += n;
        start = i;
    }

    Layer out;
    bool header = true;
    std::vector<Prim> stack;
    std::optional<Prim> pending;
    for (std::size_t index = 0; index < lines.size(); ++index) {
        const std::string_view line = MeshText::trimmed(lines[index]);
        const bool opensPrim = line.starts_with("def ") || line.starts_with("over ");
        if (header) {
            if (line.starts_with("metersPerUnit")) {
                const std::vector<double> v = numbers(line);
                if (!v.empty()) out.metersPerUnit = v.front();
            } else if (line.starts_with("upAxis")) {
                out.zUp = usdContains(line, "\"Z\"");
            }
            if (!opensPrim) continue;
        }
        if (opensPrim) {
            header = false;
            Prim prim;
            MeshText::Words words{line};
            words.next();
            const std::string_view second = words.next();
            const std::string_view rest = MeshText::trimmed(words.rest);
            if (!rest.empty()) prim.type = std::string(second);
            const auto quoted = usdSplit(line, '"');
            prim.name = quoted.size() >= 2 ? std::string(quoted[1]) : prim.type;
            prim.path = (stack.empty() ? std::string() : stack.back().path) + "/" + prim.name;
            pending.reset();
            if (line.ends_with("{")) stack.push_back(std::move(prim));
            else pending = std::move(prim);
        } else if (line == "{" || (line.ends_with(" {") && !usdContains(line, "="))) {
            if (pending) stack.push_back(std::move(*pending));
            pending.reset();
        } else if (line.starts_with("}")) {
            if (stack.empty()) continue;
            out.prims.push_back(std::move(stack.back()));
            stack.pop_back();
            if (out.prims.back().type == "Shader" && !stack.empty()) mergeShader(out.prims.back(), stack.back());
        } else if (!stack.empty()) {
            usdAttribute(stack.back(), line, index, lines, assets);
        }
    }
    while (!stack.empty()) {
        out.prims.push_back(std::move(stack.back()));
        stack.pop_back();
    }
    return out;
}

// ---- the scene ---------------------------------------------------------------------

USDMatrix Prim::local() const {
    std::vector<std::string> order;
    if (opOrder) order = *opOrder;
    else
        for (const auto& [name, m] : ops) order.push_back(name);
    USDMatrix result;
    for (std::string_view entry : order) {
        const bool inverted = entry.starts_with("!invert!");
        if (inverted) entry.remove_prefix(8);
        const auto found = std::find_if(ops.rbegin(), ops.rend(), [&](const auto& op) { return op.first == entry; });
        if (found == ops.rend()) continue;
        result = result * (inverted ? found->second.inverse().value_or(USDMatrix{}) : found->second);
    }
    return result;
}

namespace {

Material usdMaterialOf(const Prim& prim) {
    Material m;
    m.name = prim.name.starts_with("M_") ? prim.name.substr(2) : prim.name;
    if (m.name.empty()) m.name = "Material";
    m.color = prim.color.value_or(RGBA(0.8, 0.8, 0.8, 1));
    // std::clamp keeps NaN; fmin/fmax drop it to the bound.
    const auto unit = [](double v) { return std::fmin(1.0, std::fmax(0.0, v)); };
    m.roughness = prim.roughness ? unit(*prim.roughness) : 0.8;
    m.metalness = prim.metallic ? unit(*prim.metallic) : 0;
    m.transparency = prim.opacity ? unit(1 - *prim.opacity) : 0;
    m.texture = prim.file;
    m.textureScale = 1000;
    m.cutPattern = "SOLID";
    return m;
}

Material usdDisplayMaterial(const std::string& name, RGBA color) {
    Material m;
    m.name = name;
    m.color = RGBA(color.r, color.g, color.b, 1);
    m.roughness = 0.8;
    m.textureScale = 1000;
    m.cutPattern = "SOLID";
    return m;
}

}  // namespace

Imported parse(std::string_view text, const AssetResolver& assets) {
    const Layer stage = layer(text, assets);

    std::vector<Material> materials;
    std::unordered_map<std::string, std::string> materialByPath;
    std::unordered_map<std::string, const Prim*> primByPath;
    for (const Prim& prim : stage.prims) {
        if (prim.type == "Material") {
            materials.push_back(usdMaterialOf(prim));
            materialByPath[prim.path] = materials.back().name;
        }
        primByPath.emplace(prim.path, &prim);
    }

    const double f = stage.metersPerUnit * 1000;
    std::size_t triangleTotal = 0;
    Imported out;
    for (const Prim& prim : stage.prims) {
        if (prim.type != "Mesh" || prim.points.empty()) continue;
        // The chain of prims from the mesh outward; the world matrix applies
        // the innermost (the mesh's own) operations first.
        std::vector<const Prim*> chain;
        for (std::string path = prim.path;;) {
            if (auto it = primByPath.find(path); it != primByPath.end()) chain.push_back(it->second);
            const std::size_t slash = path.rfind('/');
            if (slash == std::string::npos || slash == 0) break;
            path.resize(slash);
        }
        USDMatrix world;
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) world = world * (*it)->local();

        std::vector<Vec3> vertices;
        vertices.reserve(prim.points.size());
        for (const Vec3& p : prim.points) {
            const Vec3 q = world.apply(p);
            vertices.push_back(stage.zUp ? Vec3{q.x * f, q.y * f, q.z * f} : Vec3{q.x * f, -q.z * f, q.y * f});
        }

        std::vector<std::int64_t> counts = prim.counts;
        if (counts.empty()) counts.assign(prim.indices.size() / 3, 3);
        if (counts.empty()) continue;
        const auto pointCount = static_cast<std::int64_t>(prim.points.size());
        const auto valid = [&](std::int64_t k) { return k >= 0 && k < pointCount; };
        std::vector<std::int64_t> triangles;
        std::size_t offset = 0;
        for (std::int64_t c : counts) {
            if (c <= 0) continue;
            // A face that runs past the index list ends this mesh's faces.
            if (std::uint64_t(c) > prim.indices.size() - offset) break;
            const std::int64_t* k = prim.indices.data() + offset;
            for (std::int64_t j = 1; j + 1 < c; ++j) {
                if (!valid(k[0]) || !valid(k[j]) || !valid(k[j + 1])) continue;
                if (++triangleTotal > MeshImportLimits::kTriangleBudget) throw MeshImportError::tooLarge("USD");
                triangles.insert(triangles.end(), {k[0], k[j], k[j + 1]});
            }
            offset += std::size_t(c);
        }
        if (triangles.empty()) continue;

        std::optional<std::string> material;
        if (prim.binding)
            if (auto it = materialByPath.find(*prim.binding); it != materialByPath.end()) material = it->second;
        if (!material && prim.displayColor) {
            material = "USD " + prim.displayColor->hex();
            if (std::none_of(materials.begin(), materials.end(), [&](const Material& m) { return m.name == *material; }))
                materials.push_back(usdDisplayMaterial(*material, *prim.displayColor));
        }
        Entity e = MeshImporter::meshEntity("IMPORT-USD", std::move(vertices), std::move(triangles));
        e.props["name"] = prim.name;
        if (material) e.props["material"] = *material;
        out.entities.push_back(std::move(e));
    }
    if (out.entities.empty()) throw USDError::empty();

    for (Material& m : materials)
        if (std::any_of(out.entities.begin(), out.entities.end(), [&](const Entity& e) {
                auto it = e.props.find("material");
                return it != e.props.end() && it->second == m.name;
            }))
            out.materials.push_back(std::move(m));
    return out;
}

// ---- files and packages --------------------------------------------------------------

namespace {

// The most image bytes one package import writes beside the package; the
// archive itself is already capped by ZipArchive::read.
constexpr std::size_t kUsdzImageBudget = std::size_t(256) << 20;

bool usdStartsWith(std::string_view data, std::string_view head) { return data.substr(0, head.size()) == head; }

std::string usdLower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

Imported usdReadPackage(const fs::path& file, const std::string& bytes,
                        const std::optional<fs::path>& textureDirectory) {
    const std::vector<ZipArchive::Entry> entries =
        ZipArchive::read({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
    const auto layerEntry = std::find_if(entries.begin(), entries.end(), [](const ZipArchive::Entry& e) {
        const std::string name = usdLower(e.name);
        const std::string_view head(reinterpret_cast<const char*>(e.data.data()), std::min<std::size_t>(5, e.data.size()));
        return name.ends_with(".usda") || (name.ends_with(".usd") && head == "#usda");
    });
    if (layerEntry == entries.end()) throw USDError::binary();

    fs::path folder = textureDirectory ? *textureDirectory : fs::path(file).replace_extension("textures");
    std::unordered_map<std::string, std::string> extracted;
    std::size_t written = 0;
    for (const ZipArchive::Entry& entry : entries) {
        if (&entry == &*layerEntry) continue;
        const std::string ext = FileImport::lowerExtension(fs::path(entry.name));
        if (ext != "png" && ext != "jpg" && ext != "jpeg") continue;
        const std::optional<std::string> safe = ZipArchive::safeRelativePath(entry.name);
        if (!safe || safe->ends_with("/")) continue;
        if (entry.data.size() > kUsdzImageBudget - written) continue;
        written += entry.data.size();
        const fs::path target = folder / *safe;
        fs::create_directories(target.parent_path());
        AtomicWrite::writeFile(target,
                               std::string_view(reinterpret_cast<const char*>(entry.data.data()), entry.data.size()));
        extracted[entry.name] = target.string();
    }

    const std::string text = Utf8::repaired(
        std::string_view(reinterpret_cast<const char*>(layerEntry->data.data()), layerEntry->data.size()));
    return parse(text, [&](std::string_view asset) {
        if (auto it = extracted.find(std::string(asset)); it != extracted.end()) return it->second;
        return (folder / std::string(asset)).string();
    });
}

}  // namespace

Imported read(const fs::path& file, const std::optional<fs::path>& textureDirectory) {
    const std::string bytes = FileImport::readBytes(file);
    if (usdStartsWith(bytes, "PK\x03\x04")) return usdReadPackage(file, bytes, textureDirectory);
    if (!usdStartsWith(bytes, "#usda")) throw USDError::binary();
    const fs::path folder = file.parent_path();
    return parse(Utf8::repaired(bytes), [&](std::string_view asset) {
        if (PathSupport::isAbsolute(asset)) return std::string(asset);
        return (folder / std::string(asset)).string();
    });
}

}  // namespace USDImporter

}  // namespace zorva
