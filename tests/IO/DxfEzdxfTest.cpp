// Drawings written by ezdxf (R12, R2000, R2007, R2018) with every kind the
// reader knows: the opened document must agree with what ezdxf itself reads
// back from the same files (tests/IO/dxf_fixtures.py writes both).

#include "engine/IO/DxfReader.h"
#include "engine/IO/FormatDetection.h"
#include "engine/Math/Json.h"
#include "engine/Model/Blocks.h"
#include "engine/Model/Layers.h"
#include "engine/Model/Layouts.h"
#include "engine/Model/Solid.h"
#include "engine/Render/HatchPatterns.h"
#include "engine/Render/TextCodes.h"
#include "tests/IO/ArchiveTestSupport.h"

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <unistd.h>

namespace zorva {
namespace {

constexpr const char* kPython = "/usr/bin/python3";

bool haveEzdxf() { return std::system((std::string(kPython) + " -c 'import ezdxf' >/dev/null 2>&1").c_str()) == 0; }

// The key numbers of a geometry, as the fixture script lists them.
std::vector<std::vector<double>> keyNumbers(const Geometry& g) {
    std::vector<std::vector<double>> out;
    auto point = [&](Vec2 p) { out.push_back({p.x, p.y}); };
    if (const auto* p = g.as<Vec2>()) point(*p);
    if (const auto* l = g.as<LineGeom>()) point(l->a), point(l->b);
    if (const auto* c = g.as<CircleGeom>()) point(c->center), out.push_back({c->radius, 0});
    if (const auto* a = g.as<ArcGeom>()) point(a->center), out.push_back({a->radius, 0}), out.push_back({a->start, a->end});
    if (const auto* e = g.as<EllipseGeom>())
        point(e->center), point(e->majorAxis), out.push_back({e->ratio, 0}), out.push_back({e->start, e->end});
    if (const auto* t = g.as<TextGeom>()) point(t->position), out.push_back({t->height, t->rotation});
    if (const auto* p = g.as<PolylineGeom>())
        for (const auto& v : p->vertices) point(v.p);
    if (const auto* s = g.as<SplineGeom>())
        for (Vec2 p : s->controlPoints) point(p);
    if (const auto* i = g.as<InsertGeom>()) point(i->position), point(i->scale), out.push_back({i->rotation, 0});
    if (const auto* d = g.as<DimensionGeom>())
        for (Vec2 p : d->points) point(p);
    if (const auto* l = g.as<LeaderGeom>())
        for (Vec2 p : l->points) point(p);
    if (const auto* i = g.as<ImageGeom>()) point(i->origin);
    return out;
}

class DxfEzdxfFixtures : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!haveEzdxf()) return;
        dir_ = new std::filesystem::path(std::filesystem::temp_directory_path() /
                                         ("zorva-dxf-fixtures-" + std::to_string(::getpid())));
        std::filesystem::create_directories(*dir_);
        const std::string script = std::string(ZORVA_TEST_DATA) + "/../IO/dxf_fixtures.py";
        if (!testing::run(std::string(kPython) + " '" + script + "' '" + (*dir_).string() + "'")) return;
        expected_ = new boost::json::value(Json::parse(FileImport::readText((*dir_) / "expected.json")));
    }
    static void TearDownTestSuite() {
        delete expected_;
        if (dir_) std::filesystem::remove_all(*dir_);
        delete dir_;
        expected_ = nullptr;
        dir_ = nullptr;
    }
    void SetUp() override {
        if (!expected_) GTEST_SKIP() << "python3-ezdxf is not installed";
    }

    static inline std::filesystem::path* dir_ = nullptr;
    static inline boost::json::value* expected_ = nullptr;
};

TEST_F(DxfEzdxfFixtures, EveryVersionOpensAsEzdxfReadsIt) {
    for (const char* version : {"R12", "R2000", "R2007", "R2018"}) {
        SCOPED_TRACE(version);
        const ZorvaDocument doc =
            DXFReader::read(FileImport::readText((*dir_) / ("fixture-" + std::string(version) + ".dxf")));
        const auto& expected = expected_->at(version).as_object();

        // Layers: every layer ezdxf lists, plus those entities name; "0" first.
        ASSERT_FALSE(doc.layers->empty());
        EXPECT_EQ(doc.layers[0].name, "0");
        for (const auto& name : expected.at("layers").as_array())
            EXPECT_TRUE(doc.layer(std::string(name.as_string()))) << name;
        EXPECT_EQ(doc.currentLayer, "0");

        // Entities in file order with their kinds, layers and key numbers.
        const auto& list = expected.at("entities").as_array();
        ASSERT_EQ(doc.entities.size(), list.size());
        for (std::size_t i = 0; i < list.size(); ++i) {
            const auto& want = list[i].as_object();
            const Entity& e = doc.entities[i];
            SCOPED_TRACE(std::string(want.at("type").as_string()) + " #" + std::to_string(i));
            EXPECT_EQ(e.geometry.typeName(), want.at("kind").as_string());
            EXPECT_EQ(e.layer, want.at("layer").as_string());
            EXPECT_TRUE(doc.layer(e.layer));
            if (!want.at("numbers").is_array()) continue;
            const auto& numbers = want.at("numbers").as_array();
            const auto got = keyNumbers(e.geometry);
            ASSERT_EQ(got.size(), numbers.size());
            for (std::size_t k = 0; k < got.size(); ++k)
                for (std::size_t c = 0; c < 2; ++c)
                    EXPECT_NEAR(got[k][c], numbers[k].as_array()[c].to_number<double>(), 1e-9) << k << "," << c;
        }

        // Paper space: the layout with its line and its viewport.
        for (const auto& [name, counts] : expected.at("layouts").as_object()) {
            const auto layout = std::find_if(doc.layouts->begin(), doc.layouts->end(),
                                             [&](const Layout& l) { return l.name == name; });
            ASSERT_NE(layout, doc.layouts->end()) << name;
            EXPECT_EQ(static_cast<std::int64_t>(layout->entities.size()), counts.at("entities").to_number<std::int64_t>());
            EXPECT_EQ(static_cast<std::int64_t>(layout->viewports.size()), counts.at("viewports").to_number<std::int64_t>());
        }
        EXPECT_TRUE(doc.blocks->contains("Door"));
        for (const Entity& e : doc.entities)
            for (const auto& [key, value] : e.props) EXPECT_FALSE(key.starts_with("_")) << key;
    }
}

TEST_F(DxfEzdxfFixtures, HeaderTablesAndPropsAsTheFileSetsThem) {
    const ZorvaDocument doc = DXFReader::read(FileImport::readText((*dir_) / "fixture-R2018.dxf"));
    EXPECT_EQ(doc.units, Units::meters);
    EXPECT_EQ(doc.variable("LTSCALE"), "2.5");
    EXPECT_EQ(doc.variable("DXFVERSION"), "AC1032");
    const auto walls = doc.layer("Walls");
    ASSERT_TRUE(walls);
    EXPECT_EQ(walls->color, RGBA(1, 0, 0, 1));
    EXPECT_DOUBLE_EQ(walls->lineweight, 0.5);
    EXPECT_FALSE(doc.layer("Hidden")->visible);
    EXPECT_EQ(doc.layer("Orange")->color, RGBA(1, 128 / 255.0, 0, 1));

    // Other applications' extended data, the handle on every entity.
    EXPECT_EQ(doc.entities[1].props.at("xdata:OTHERAPP"), "1000=a\x1E" "1070=3");
    EXPECT_EQ(doc.entities[1].color, ColorRef::aci(5));
    for (const Entity& e : doc.entities) EXPECT_TRUE(e.props.contains("dxfHandle"));
    EXPECT_EQ(doc.entities[5].geometry.as<TextGeom>()->content, "\u230050 mm");

    // The MText background fill and formatting, the columns of the last MText.
    const auto mtext = std::find_if(doc.entities.begin(), doc.entities.end(), [](const Entity& e) {
        return e.props.contains("mtext");
    });
    ASSERT_NE(mtext, doc.entities.end());
    EXPECT_EQ(mtext->props.at("textMask"), "1.25");
    EXPECT_EQ(mtext->props.at("maskColor"), "2");
    EXPECT_EQ(mtext->props.at("font"), "Arial");
    EXPECT_EQ(mtext->props.at("bold"), "1");
    EXPECT_EQ(mtext->geometry.as<TextGeom>()->content, "Bold text\nsecond line");
    EXPECT_EQ(doc.entities.back().props.at("textColumns"), "2,5,0");

    // The user pattern is kept with the drawing, not registered by the read.
    const auto pattern = doc.variable("HPPAT:ZORVATEST");
    ASSERT_TRUE(pattern);
    EXPECT_EQ(*pattern, "45,0,0,0,3.535534\n135,0,0,0,3.535534,1.5,-1");
    EXPECT_FALSE(HatchPatterns::find("ZORVATEST"));
    EXPECT_TRUE(HatchPatterns::acceptsDefinition(*pattern));

    // The image finds its file through the image definition.
    const auto image = std::find_if(doc.entities.begin(), doc.entities.end(), [](const Entity& e) {
        return e.geometry.as<ImageGeom>() != nullptr;
    });
    ASSERT_NE(image, doc.entities.end());
    EXPECT_EQ(image->geometry.as<ImageGeom>()->path, "pictures/site.png");
    EXPECT_NEAR(image->geometry.as<ImageGeom>()->size.x, 64, 1e-9);
}

}  // namespace
}  // namespace zorva
