// Materials and textures load from the content folder by name; anything missing or broken is
// reported once by name and shows as the magenta checker.
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/asset/image_file.h"
#include "engine/core/log.h"
#include "engine/render/material.h"

namespace cs {
namespace {

namespace fs = std::filesystem;

// Each test gets an empty content folder of its own. The process id keeps test programs running
// side by side apart, but tests within one process share the path, so SetUp also clears whatever
// is there.
class MaterialLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("curveshot-materials-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "materials");
    fs::create_directories(dir_ / "textures");
  }
  void TearDown() override { fs::remove_all(dir_); }
  // The name goes in without its extension, as lib.Get takes it. An ofstream creates no folders,
  // so this relies on SetUp having made materials/.
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / "materials" / (name + ".json")) << text;
  }
  fs::path dir_;
};

// Compares with a freshly made checker by width and pixels. A null image gives false, so a
// material that merely lacks a texture does not pass for the fallback.
bool IsChecker(const Image* image) {
  const Image checker = MissingTextureImage();
  return image && image->width == checker.width && image->pixels == checker.pixels;
}

TEST_F(MaterialLibraryTest, ReadsEveryKeyOfAMaterialFile) {
  Image red;
  red.Resize(2, 1);
  // Only the left pixel is written, as opaque red. Width 2 and a red value of 255 later show that
  // this very file was read.
  red.at(0, 0)[0] = 255;
  red.at(0, 0)[3] = 255;
  ASSERT_EQ(WritePng((dir_ / "textures" / "red.png").string(), red), "");
  Write("glass", R"({"version": 1, "color": [0.5, 0.25, 1], "texture": "red.png",
                     "shading": "unlit", "transparent": true, "blend": "additive",
                     "doubleSided": true, "castShadows": false})");
  MaterialLibrary lib(dir_.string());
  LogCapture log;
  const Material& m = lib.Get("glass");
  EXPECT_TRUE(log.lines().empty());
  EXPECT_EQ(m.name, "glass");
  // The file gives three colour numbers, so the fourth, alpha, has to come out as 1.
  EXPECT_EQ(m.color, (Color{0.5f, 0.25f, 1, 1}));
  EXPECT_EQ(m.shading, Shading::kUnlit);
  EXPECT_EQ(m.blend, BlendMode::kAdditive);
  EXPECT_TRUE(m.transparent());
  EXPECT_TRUE(m.doubleSided);
  EXPECT_FALSE(m.castShadows);
  ASSERT_NE(m.texture, nullptr);
  EXPECT_EQ(m.texture->width, 2);
  EXPECT_EQ(m.texture->at(0, 0)[0], 255);
  EXPECT_EQ(&lib.Get("glass"), &m) << "loaded once";
  EXPECT_EQ(&lib.GetTexture("red.png"), m.texture) << "textures are shared";
}

TEST_F(MaterialLibraryTest, DefaultsAreLitOpaqueWhite) {
  Write("plain", R"({"version": 1})");
  MaterialLibrary lib(dir_.string());
  // No file is written for the empty name, yet it must give the same defaults without one. The
  // first pointer is kept across the second Get, so a loaded material must not move.
  for (const Material* m : {&lib.Get("plain"), &lib.Get("")}) {
    EXPECT_EQ(m->color, Color{});
    EXPECT_EQ(m->shading, Shading::kLit);
    EXPECT_FALSE(m->transparent());
    EXPECT_EQ(m->texture, nullptr);
    EXPECT_TRUE(m->castShadows);
  }
  // Materials that look alike still need separate ids.
  EXPECT_NE(lib.Get("plain").id, lib.Get("").id);
}

TEST_F(MaterialLibraryTest, BadMaterialsAreReportedOnceAndDrawMagenta) {
  Write("broken", "{not json");
  Write("typo", R"({"version": 1, "colour": [1, 0, 0]})");
  Write("old", R"({"color": [1, 0, 0]})");
  Write("shade", R"({"version": 1, "shading": "glossy"})");
  struct Case {
    const char* name;
    const char* message;
  };
  // The messages are matched as substrings, so "expected" covers only the start of what follows
  // the key's path.
  for (const Case& c : {Case{"missing", "materials/missing.json: cannot read"},
                        Case{"broken", "materials/broken.json: not valid JSON"},
                        Case{"typo", "materials/typo.json: /colour: unknown key"},
                        Case{"old", "materials/old.json: /version: must be 1"},
                        Case{"shade", "materials/shade.json: /shading: expected"}}) {
    MaterialLibrary lib(dir_.string());
    LogCapture log;
    const Material& m = lib.Get(c.name);
    // The second Get of the same bad name must add no line to the log.
    lib.Get(c.name);
    // An assert, because the checks below index lines()[0].
    ASSERT_EQ(log.lines().size(), 1u) << c.name;
    EXPECT_EQ(log.lines()[0].level, LogLevel::kError);
    EXPECT_NE(log.lines()[0].message.find(std::string("MATERIAL: [") + c.name + "]"),
              std::string::npos)
        << log.lines()[0].message;
    EXPECT_NE(log.lines()[0].message.find(c.message), std::string::npos) << log.lines()[0].message;
    EXPECT_TRUE(IsChecker(m.texture)) << c.name;
    EXPECT_EQ(m.shading, Shading::kUnlit) << "the fallback shows at full strength";
  }
}

TEST_F(MaterialLibraryTest, AMissingTextureIsReportedOnceAndDrawsTheChecker) {
  Write("a", R"({"version": 1, "texture": "nowhere.png"})");
  // Two materials name the same lost file: the report belongs to the texture, so one line covers
  // both. Unlike a bad material file, this keeps the material's own lit shading.
  Write("b", R"({"version": 1, "texture": "nowhere.png"})");
  MaterialLibrary lib(dir_.string());
  LogCapture log;
  EXPECT_TRUE(IsChecker(lib.Get("a").texture));
  EXPECT_TRUE(IsChecker(lib.Get("b").texture));
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].message.find("TEXTURE: [nowhere.png]"), std::string::npos);
  EXPECT_EQ(lib.Get("a").shading, Shading::kLit) << "the material itself is fine";
}

TEST_F(MaterialLibraryTest, AddedMaterialsReplaceInPlace) {
  MaterialLibrary lib(dir_.string());
  Material m;
  m.name = "fx";
  m.color = {1, 0, 0, 1};
  // The name is the key. The reference from the first Add is held over the second, and must then
  // show the new colour at the same address.
  const Material& first = lib.Add(m);
  m.color = {0, 1, 0, 1};
  const Material& second = lib.Add(m);
  EXPECT_EQ(&first, &second);
  EXPECT_EQ(first.color, (Color{0, 1, 0, 1}));
}

}  // namespace
}  // namespace cs
