// The renderer on a real GL context (Mesa, offscreen): known scenes give known pixels. Every
// test runs in a child process with its own context (see gl_child.h).
#include <SDL2/SDL.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <imgui.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/asset/image_file.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/platform/sdl_window.h"
#include "engine/render/camera.h"
#include "engine/render/debug_overlay.h"
#include "engine/render/distance_fog.h"
#include "engine/render/gizmo_lines.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/quality_settings.h"
#include "engine/render/renderer_3d.h"
#include "engine/render/screen_feedback.h"
#include "engine/render/trail_renderer.h"
#include "engine/ui/ui_draw_list.h"
#include "engine/ui/ui_system.h"
#include "tests/engine/render/gl_child.h"

namespace cs {
namespace {

// Renders small scenes and judges them by reading pixels back, or by the renderer's own counters
// where a picture would not tell. A rig owns the window, world and renderer; a test fills the
// world through it, and each frame steps the world, draws it and reads the picture before anything
// else can touch the back buffer. Expected positions come from the camera's own projection or from
// simple symmetry, and expected colours from arithmetic on the material, light or fog values.
// Several tests run a list of steps on one rig, so there each step starts from the state the
// previous one left.
struct Rgb {
  int r, g, b;
};

// Drops alpha: the comparisons below are about visible colour only. Row 0 is the top of the
// picture, so y grows downwards as it does in the UI list, and x and y must lie inside the image.
Rgb PixelAt(const Image& image, int x, int y) {
  const uint8_t* p = image.at(x, y);
  return {p[0], p[1], p[2]};
}

::testing::AssertionResult Near(const Image& image, int x, int y, Rgb want, int tolerance = 6) {
  // Each channel is compared on its own and the tolerance is inclusive: with the default 6, a
  // wanted 255 accepts 249 but not 248. A difference in one channel is not averaged away by the
  // other two.
  const Rgb got = PixelAt(image, x, y);
  if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
      std::abs(got.b - want.b) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "pixel (" << x << ", " << y << ") is (" << got.r << ", " << got.g << ", " << got.b
         << "), expected (" << want.r << ", " << want.g << ", " << want.b << ")";
}

int Luma(const Image& image, int x, int y) {
  const Rgb p = PixelAt(image, x, y);
  // The weights 3, 6 and 1 add up to 10, so a grey keeps its own value: (77, 77, 77) gives 770 /
  // 10 = 77. That lets the shadow tests compare this number directly with an ambient level of 0.3
  // * 255.
  return (p.r * 3 + p.g * 6 + p.b) / 10;
}

// A window, a world and a renderer; the renderer draws only when Frame asks.
struct GlRig {
  // Members are destroyed in reverse order, so the window, and the GL context with it, goes last.
  // Keep it declared first: the renderer needs a context to free its GL objects in.
  std::unique_ptr<SdlWindow> window;
  std::unique_ptr<World> world;
  std::unique_ptr<Renderer3D> renderer;
  std::string error;

  explicit GlRig(glm::ivec2 size = {64, 96}, GlProfile profile = GlProfile::kCore33,
                 const std::string& contentDir = "/nonexistent") {
    SdlWindow::Result opened = SdlWindow::Open("test", size.x, size.y, false, profile);
    // On failure the world and renderer stay null and only the error text is set. Any other method
    // of the rig would then dereference null, so a test must look at the window first, which
    // OPEN_GL_RIG does.
    if (!opened.window) {
      error = opened.error;
      return;
    }
    window = std::move(opened.window);
    world = std::make_unique<World>();
    // The world's input and the renderer are both told the size the window reports, which need not
    // be the size asked for. Projection through the camera and the pixels read back have to agree,
    // because tests use projected points as pixel indices.
    world->input().SetScreenSize(window->size());
    renderer = std::make_unique<Renderer3D>(contentDir, window->es());
    renderer->SetFramebufferSize(window->size());
  }
  ~GlRig() {
    // The world goes first, so its components are torn down while the renderer they were drawn by
    // still exists. The renderer follows while the window is still open.
    world.reset();
    renderer.reset();
  }

  Camera* AddCamera(const Vec3& position, const Vec3& euler, const Color& clear) {
    SceneObject* o = world->CreateObject("Camera");
    // The tag is what lets Camera::Main find this camera later, in the tests that did not keep the
    // pointer returned here.
    o->SetTag(std::string(Camera::kMainTag));
    o->transform().SetPosition(position);
    o->transform().SetEulerAngles(euler);
    auto* c = o->AddComponent<Camera>();
    c->clearColor = clear;
    return c;
  }
  const Material& AddMaterial(const char* name, const Color& color, Shading shading,
                              BlendMode blend = BlendMode::kOpaque, bool castShadows = true) {
    Material m;
    m.name = name;
    m.color = color;
    m.shading = shading;
    m.blend = blend;
    m.castShadows = castShadows;
    // Adding a second material under a name already in use replaces the first, and renderers that
    // refer to it by name show the new one on their next frame; the material replacement test
    // depends on this.
    return renderer->materials().Add(m);
  }
  MeshRenderer* AddMesh(const char* mesh, const char* material, const Vec3& position,
                        const Vec3& scale = Vec3(1)) {
    // The object is named after its mesh, so a test can look it up with Find("box"). Several
    // meshes of one kind share a name, and the returned pointer is then the way to tell them
    // apart.
    SceneObject* o = world->CreateObject(mesh);
    o->SetActive(false);  // the fields are set before the creation hook looks at them
    o->transform().SetPosition(position);
    o->transform().SetLocalScale(scale);
    auto* r = o->AddComponent<MeshRenderer>();
    r->mesh.name = mesh;
    r->material.name = material;
    o->SetActive(true);
    return r;
  }
  // Runs one frame of the world and draws it; returns what is on screen.
  Image Frame(const UiDrawList* ui = nullptr) {
    // The step comes before the drawing, so whatever a test changed since the last frame,
    // including a requested destruction, has taken effect in the picture returned. The step is
    // fixed at 1/60 s, which keeps ages and fades independent of the machine's speed.
    world->RunFrame(1.0f / 60);
    renderer->Render(*world, ui);
    Image shot;
    window->ReadPixels(shot);
    return shot;
  }
};

// Declares the rig in the test's own scope and leaves the test if there is no window. GTEST_SKIP
// returns from the enclosing function, so use this straight in a test body, not in a helper that
// returns a value. The skip is printed by the child, and the parent finds that text in the output
// and skips as well.
#define OPEN_GL_RIG(rig, ...) \
  GlRig rig{__VA_ARGS__};     \
  if (!rig.window) GTEST_SKIP() << "no GL context: " << rig.error

// One frame of the rig with the developer overlay drawn over it, as the program's render phase
// runs them; returns the picture.
Image FrameWithOverlay(GlRig& rig, DebugOverlay& overlay) {
  rig.world->RunFrame(1.0f / 60);
  rig.renderer->Render(*rig.world, nullptr);
  // The overlay draws on top of the finished scene in the same back buffer, so it has to run after
  // Render and before ReadPixels. Running it earlier would let the scene's clear wipe it out.
  overlay.OnPhase(*rig.world, FramePhase::kRender);
  Image shot;
  rig.window->ReadPixels(shot);
  return shot;
}

// A box of 2 m seen from 5 m: it covers the middle of the screen and leaves the corners.
void RedBoxOverBlue(GlRig& rig) {
  rig.AddCamera({0, 0, -5}, {0, 0, 0}, {0, 0, 1, 1});
  rig.AddMaterial("red", {1, 0, 0, 1}, Shading::kUnlit);
  rig.AddMesh("box", "red", {0, 0, 0}, Vec3(2));
}

TEST(OffscreenRender, RedUnlitBoxInTheCentreOverABlueClearColour) {
  CS_RUN_IN_GL_CHILD();
  struct Case {
    const char* name;
    GlProfile profile;
  };
  for (const Case& c :
       {Case{"OpenGL 3.3 core", GlProfile::kCore33}, Case{"OpenGL ES 3.0", GlProfile::kEs30}}) {
    SCOPED_TRACE(c.name);
    // The rig lives inside the loop, so each profile gets a fresh window, context and renderer,
    // and the previous ones are gone before the next is opened.
    OPEN_GL_RIG(rig, {64, 96}, c.profile);
    RedBoxOverBlue(rig);
    const Image shot = rig.Frame();
    EXPECT_EQ(rig.renderer->shaderFailures(), 0) << "every built-in shader builds";
    ASSERT_EQ(shot.width, 64);
    ASSERT_EQ(shot.height, 96);
    EXPECT_TRUE(Near(shot, 32, 48, {255, 0, 0}));
    // The corners are taken one pixel in from the edge: 62 is 64 - 2 and 94 is 96 - 2. Together
    // with the centre they show that the box is drawn and that it does not fill the screen.
    for (auto [x, y] : {std::pair{1, 1}, {62, 1}, {1, 94}, {62, 94}})
      EXPECT_TRUE(Near(shot, x, y, {0, 0, 255}));
  }
}

TEST(OffscreenRender, ARendererIsDrawnExactlyWhileItIsEnabledOnAnActiveObject) {
  CS_RUN_IN_GL_CHILD();
  OPEN_GL_RIG(rig);
  rig.AddCamera({0, 0, -5}, {0, 0, 0}, {0, 0, 1, 1});
  rig.AddMaterial("red", {1, 0, 0, 1}, Shading::kUnlit);
  SceneObject* holder = rig.world->CreateObject("Holder");
  SceneObject* closed = rig.world->CreateObject("Closed");
  // This parent is inactive from the start, so moving the box under it must hide the box although
  // the box itself is still switched on.
  closed->SetActive(false);
  MeshRenderer* box = rig.AddMesh("box", "red", {0, 0, 0}, Vec3(2));
  SceneObject* o = &box->object();
  struct Step {
    const char* change;
    std::function<void()> apply;
    bool drawn;
  };
  // The steps build on each other. When the box moves from the deactivated holder to the inactive
  // one it stays hidden, and activating the new parent alone brings it back, which shows that the
  // old parent no longer counts.
  const Step steps[] = {
      {"as made", [] {}, true},
      {"disabled", [&] { box->SetEnabled(false); }, false},
      {"enabled again", [&] { box->SetEnabled(true); }, true},
      {"moved under an active parent", [&] { o->SetParent(holder); }, true},
      {"that parent deactivated", [&] { holder->SetActive(false); }, false},
      {"moved under an inactive parent", [&] { o->SetParent(closed); }, false},
      {"that parent activated", [&] { closed->SetActive(true); }, true},
      {"destroyed (it goes at the end of the frame's updates)", [&] { rig.world->Destroy(o); },
       false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.change);
    step.apply();
    const Image shot = rig.Frame();
    EXPECT_TRUE(Near(shot, 32, 48, step.drawn ? Rgb{255, 0, 0} : Rgb{0, 0, 255}));
    // The instance count catches what the pixel cannot: a box submitted twice would look the same,
    // and one that is submitted but ends up invisible would look absent.
    EXPECT_EQ(rig.renderer->stats().instances, step.drawn ? 1 : 0);
  }
}

TEST(OffscreenRender, WhatIsCulledFollowsTheObjectItsParentsTheCameraAndTheMesh) {
  // The renderer keeps each renderer's world box and in-view answer between frames; every kind
  // of change that moves the box or the view must be seen on the frame it happens.
  CS_RUN_IN_GL_CHILD();
  OPEN_GL_RIG(rig);
  Camera* camera = rig.AddCamera({0, 0, -5}, {0, 0, 0}, {0, 0, 1, 1});
  rig.AddMaterial("red", {1, 0, 0, 1}, Shading::kUnlit);
  SceneObject* holder = rig.world->CreateObject("Holder");
  MeshRenderer* box = rig.AddMesh("box", "red", {0, 0, 0}, Vec3(2));
  // Both objects stand at the origin, so the new parent moves nothing by itself. It gives the
  // later steps a way to move the box without touching its own transform.
  box->object().SetParent(holder);
  // A mesh that the library replaces in place (as a reload does): same address, other box.
  auto wideBox = [](float width) {
    Mesh m = primitives::Box();
    m.name = "culling_test_wide";
    // Only the bounds change; the vertices stay those of the unit box. A width of 0.5 equals the
    // real half-size, while 8 claims a much wider mesh than is drawn, so this test reads the
    // instance count and not the pixels.
    m.bounds.extents.x = width;
    return m;
  };
  MeshLibrary::Shared().Add(wideBox(0.5f));
  Transform& t = box->transform();
  struct Step {
    const char* change;
    std::function<void()> apply;
    bool drawn;
  };
  // The order matters: each move away is followed by its undoing, and the last three steps belong
  // together. At x = 9 with a scale of 2 the box spans 8 to 10 and is out of view. Swapping in a
  // mesh with equal bounds changes nothing. Growing its half-width to 8 makes the world half-width
  // 16, so the box spans -7 to 25 and reaches the view, with neither the object nor the camera
  // having moved.
  const Step steps[] = {
      {"as made", [] {}, true},
      {"nothing changed", [] {}, true},
      {"moved behind the camera",
       [&] {
         t.SetLocalPosition({0, 0, -20});
       },
       false},
      {"moved back",
       [&] {
         t.SetLocalPosition({0, 0, 0});
       },
       true},
      {"its parent moved far aside",
       [&] {
         holder->transform().SetPosition({60, 0, 0});
       },
       false},
      {"its parent moved back",
       [&] {
         holder->transform().SetPosition({0, 0, 0});
       },
       true},
      {"the camera turned away",
       [&] {
         camera->transform().SetEulerAngles({0, 180, 0});
       },
       false},
      {"the camera turned back",
       [&] {
         camera->transform().SetEulerAngles({0, 0, 0});
       },
       true},
      {"mirrored by a negative scale",
       [&] {
         // The size of the world box must come from the absolute scale. With the sign kept, the
         // half-width would be -1 and the box would have its minimum above its maximum.
         t.SetLocalScale({-2, 2, 2});
       },
       true},
      {"moved aside, just out of view",
       [&] {
         t.SetLocalPosition({9, 0, 0});
       },
       false},
      {"another mesh with the same box", [&] { box->mesh.name = "culling_test_wide"; }, false},
      {"that mesh's box grown where it stands", [&] { MeshLibrary::Shared().Add(wideBox(8)); },
       true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.change);
    step.apply();
    rig.Frame();
    EXPECT_EQ(rig.renderer->stats().instances, step.drawn ? 1 : 0);
  }
}

TEST(OffscreenRender, AMaterialShowsItsNewNameOrItsReplacementOnTheNextFrame) {
  CS_RUN_IN_GL_CHILD();
  OPEN_GL_RIG(rig);
  RedBoxOverBlue(rig);
  rig.AddMaterial("green", {0, 1, 0, 1}, Shading::kUnlit);
  MeshRenderer* box = rig.world->FindComponent<MeshRenderer>();
  EXPECT_TRUE(Near(rig.Frame(), 32, 48, {255, 0, 0}));
  // Only the name in the component changes; nothing is re-enabled or re-created. A renderer that
  // remembers the material it looked up must notice the different name by itself.
  box->material.name = "green";
  EXPECT_TRUE(Near(rig.Frame(), 32, 48, {0, 255, 0})) << "a new name";
  // Here the component keeps its name and the library entry changes instead, so comparing names
  // alone would leave the old green on screen.
  rig.AddMaterial("green", {1, 1, 0, 1}, Shading::kUnlit);
  EXPECT_TRUE(Near(rig.Frame(), 32, 48, {255, 255, 0})) << "the named material replaced";

  // Another renderer has a library of its own: the same name is its own material there.
  Renderer3D other("/nonexistent", rig.window->es());
  other.SetFramebufferSize(rig.window->size());
  Material cyan;
  cyan.name = "green";
  cyan.color = {0, 1, 1, 1};
  cyan.shading = Shading::kUnlit;
  other.materials().Add(cyan);
  // The world is stepped and drawn by hand because Frame draws with the rig's own renderer. Both
  // renderers see the same component, so a looked-up material kept from one library must not be
  // used with the other; the last check returns to the first renderer to cover the opposite
  // direction.
  rig.world->RunFrame(1.0f / 60);
  other.Render(*rig.world, nullptr);
  Image shot;
  rig.window->ReadPixels(shot);
  EXPECT_TRUE(Near(shot, 32, 48, {0, 255, 255}));
  EXPECT_TRUE(Near(rig.Frame(), 32, 48, {255, 255, 0})) << "and back";
}

TEST(OffscreenRender, ScreenshotFileHoldsTheBackBuffer) {
  CS_RUN_IN_GL_CHILD();
  OPEN_GL_RIG(rig);
  RedBoxOverBlue(rig);
  const Image drawn = rig.Frame();
  const std::string path =
      (std::filesystem::temp_directory_path() / ("cs-shot-" + std::to_string(::getpid()) + ".png"))
          .string();
  std::string error;
  // Nothing has been drawn or swapped since Frame read its picture, so the file must hold the same
  // pixels. PNG is lossless, which is why the comparison below allows no tolerance.
  ASSERT_TRUE(rig.window->SaveScreenshot(path, error)) << error;
  const ImageLoadResult read = LoadImageFile(path);
  // Removed before the result is asserted, because a failed ASSERT leaves the test at once and the
  // file would stay behind. The process id in its name keeps parallel runs from sharing it.
  std::filesystem::remove(path);
  ASSERT_TRUE(read.ok()) << read.error;
  EXPECT_EQ(read.image.pixels, drawn.pixels);
  EXPECT_TRUE(Near(read.image, 32, 48, {255, 0, 0}));
}

TEST(OffscreenRender, AMissingMaterialIsReportedOnceAndShowsTheMagentaChecker) {
  CS_RUN_IN_GL_CHILD();
  OPEN_GL_RIG(rig);
  rig.AddCamera({0, 0, -5}, {0, 0, 0}, {0, 0, 1, 1});
  rig.AddMesh("box", "no_such_material", {0, 0, 0}, Vec3(2));
  // Capturing starts before the first frame, where the missing name is first looked up. The second
  // frame looks for it again and must add no second error.
  LogCapture log;
  rig.Frame();
  const Image shot = rig.Frame();
  int errors = 0;
  for (const LogLine& l : log.lines())
    if (l.level == LogLevel::kError && l.message.find("no_such_material") != std::string::npos)
      ++errors;
  EXPECT_EQ(errors, 1);
  int magenta = 0;
  // The area holds 36 * 36 = 1296 pixels. A checker is magenta in only some of its squares, so the
  // test asks for more than 200 matches and does not rely on a single pixel, which might fall on a
  // square of the other colour.
  for (int y = 30; y < 66; ++y)
    for (int x = 14; x < 50; ++x)
      if (Near(shot, x, y, {255, 0, 255}, 20)) ++magenta;
  EXPECT_GT(magenta, 200) << "the checker's magenta squares cover the box";
}

TEST(OffscreenRender, LitSurfacesShadeByTheLightAndCastShadows) {
  CS_RUN_IN_GL_CHILD();
  OPEN_GL_RIG(rig, {96, 96});
  Camera* cam = rig.AddCamera({0, 8, -8}, {45, 0, 0}, {0, 0, 0, 1});
  SceneObject* sun = rig.world->CreateObject("Sun");
  sun->transform().SetEulerAngles({90, 0, 0});  // straight down
  auto* light = sun->AddComponent<Light>();
  light->color = {1, 1, 1, 1};
  light->ambientColor = {0.3f, 0.3f, 0.3f, 1};
  light->shadowStrength = 1;
  rig.AddMaterial("white", {1, 1, 1, 1}, Shading::kLit);
  rig.AddMesh("plane", "white", {0, 0, 0});
  // With the sun straight above, the box's shadow falls on (3, 0, 0). The line from the camera at
  // (0, 8, -8) to that spot is already down to 0.5 m when it reaches the box's near side, while
  // the box starts at 1.5 m, so the box does not hide its own shadow.
  rig.AddMesh("box", "white", {3, 2, 0});
  const Image shot = rig.Frame();

  const Vec3 shadowed = cam->WorldToScreenPoint({3, 0, 0});
  const Vec3 open = cam->WorldToScreenPoint({-3, 0, 0});
  const int inShadow = Luma(shot, int(shadowed.x), int(shadowed.y));
  const int inLight = Luma(shot, int(open.x), int(open.y));
  EXPECT_NEAR(inLight, 255, 8) << "a floor facing the light shows its full colour";
  // The ambient colour of 0.3 gives 0.3 * 255 = 76.5, about 77. This needs a shadow strength of 1:
  // with less, part of the sun's light would remain.
  EXPECT_NEAR(inShadow, 77, 12) << "the box's shadow leaves the ambient light only";
  light->shadows = false;
  const Image unshadowed = rig.Frame();
  EXPECT_NEAR(Luma(unshadowed, int(shadowed.x), int(shadowed.y)), 255, 8);
}

TEST(OffscreenRender, EveryQualityTierShadowsAndTheMapIsSizedOnlyWhenItsSizeChanges) {
  CS_RUN_IN_GL_CHILD();
  OPEN_GL_RIG(rig, {96, 96});
  Camera* cam = rig.AddCamera({0, 8, -8}, {45, 0, 0}, {0, 0, 0, 1});
  SceneObject* sun = rig.world->CreateObject("Sun");
  sun->transform().SetEulerAngles({90, 0, 0});
  auto* light = sun->AddComponent<Light>();
  light->color = {1, 1, 1, 1};
  light->ambientColor = {0.3f, 0.3f, 0.3f, 1};
  light->shadowStrength = 1;
  rig.AddMaterial("white", {1, 1, 1, 1}, Shading::kLit);
  rig.AddMesh("plane", "white", {0, 0, 0});
  rig.AddMesh("box", "white", {3, 2, 0});
  const Vec3 shadowed = cam->WorldToScreenPoint({3, 0, 0});
  const Vec3 open = cam->WorldToScreenPoint({-3, 0, 0});

  struct Case {
    const char* tier;
    glm::ivec2 framebuffer;  // as the program would report it; the window stays 96 x 96
    int wantSize;
  };
  const Case cases[] = {
      {"High", {96, 96}, 512},    {"High", {1080, 1920}, 2048},  {"Medium", {1080, 1920}, 1024},
      {"Low", {1080, 1920}, 512}, {"Fixed2048", {96, 96}, 2048},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tier) + " at " + std::to_string(c.framebuffer.y));
    QualitySettings::SetCurrent(*QualitySettings::Find(c.tier));
    rig.renderer->SetFramebufferSize(c.framebuffer);
    rig.Frame();
    // The count is taken after the first frame at this size, so any storage given when switching
    // from the previous case is not charged to this one.
    const int allocations = rig.renderer->shadowMapAllocations();
    EXPECT_EQ(rig.renderer->stats().shadowMapSize, c.wantSize);
    // Drawn where the window's pixels are, whatever the size the program reported.
    rig.renderer->SetFramebufferSize({96, 96});
    const Image shot = rig.Frame();
    EXPECT_EQ(rig.renderer->stats().sceneSize, SceneSize({96, 96}, QualitySettings::Current()));
    rig.renderer->SetFramebufferSize(c.framebuffer);
    rig.Frame();
    rig.Frame();
    EXPECT_EQ(rig.renderer->stats().shadowMapSize, c.wantSize);
    // The 96 x 96 frame in between may need another map size. For High at 1080 x 1920 the map goes
    // from 2048 to 512 and back, which is two allocations; for High at 96 x 96 it stays at 512,
    // which is none. The second of the two frames above repeats the size and must add nothing.
    const int back = ShadowMapSize({96, 96}, QualitySettings::Current()) == c.wantSize ? 0 : 2;
    EXPECT_EQ(rig.renderer->shadowMapAllocations(), allocations + back)
        << "given storage only on the frames its size changed";
    EXPECT_NEAR(Luma(shot, int(open.x), int(open.y)), 255, 8);
    EXPECT_NEAR(Luma(shot, int(shadowed.x), int(shadowed.y)), 77, 12);
  }
  // The current tier is set through static calls and belongs to no rig, so it would outlast this
  // test; the first tier is put back.
  QualitySettings::SetCurrent(QualitySettings::Tiers()[0]);
}

TEST(OffscreenRender, TheShadowMapCoversTheHeightsOfWhatIsInViewNotTheWholeViewVolume) {
  CS_RUN_IN_GL_CHILD();
  // Looking 45 degrees down at a floor from 8 m up, the sun straight above: the floor in view
  // runs about 30 m ahead and 35 m across, while the whole view volume to the shadow distance
  // (40 m) would take a square of 78 m. Only what is drawn opaque in view counts: a box 20 m
  // below the floor deepens the fit when it is, and not when it is see-through or out of view.
  enum class Deep { kNone, kOpaque, kStatic, kTransparent, kOutOfView };
  struct Case {
    const char* name;
    const char* tier;
    Deep deepBox;
    float shadowDistance;
    float wantAtLeast, wantAtMost;
  };
  // The accepted ranges are kept apart: a fit to the floor ends at 44 and a deepened one starts at
  // 45. A box that is counted wrongly, or wrongly left out, therefore cannot pass. Fixed2048 has a
  // single accepted value, as its fit does not depend on what is drawn.
  const Case cases[] = {
      {"the floor and a box on it", "High", Deep::kNone, 40, 25, 44},
      {"a box 20 m below the floor deepens it", "High", Deep::kOpaque, 40, 45, 80},
      {"so does one drawn in a static batch", "High", Deep::kStatic, 40, 45, 80},
      {"a see-through one does not", "High", Deep::kTransparent, 40, 25, 44},
      {"nor one behind the camera", "High", Deep::kOutOfView, 40, 25, 44},
      {"a shorter shadow distance cuts the far floor", "High", Deep::kNone, 15, 10, 24},
      {"the fit of before takes the whole view volume", "Fixed2048", Deep::kNone, 40, 78, 78},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QualitySettings::SetCurrent(*QualitySettings::Find(c.tier));
    OPEN_GL_RIG(rig, {96, 96});
    Camera* cam = rig.AddCamera({0, 8, -8}, {45, 0, 0}, {0, 0, 0, 1});
    SceneObject* sun = rig.world->CreateObject("Sun");
    sun->transform().SetEulerAngles({90, 0, 0});
    auto* light = sun->AddComponent<Light>();
    light->color = {1, 1, 1, 1};
    light->ambientColor = {0.3f, 0.3f, 0.3f, 1};
    light->shadowStrength = 1;
    light->shadowDistance = c.shadowDistance;
    rig.AddMaterial("white", {1, 1, 1, 1}, Shading::kLit);
    rig.AddMesh("plane", "white", {0, 0, 0}, Vec3(8));
    rig.AddMesh("box", "white", {3, 2, 0});
    rig.AddMaterial("glass", {1, 1, 1, 0.5f}, Shading::kLit, BlendMode::kAlpha);
    switch (c.deepBox) {
      case Deep::kNone:
        break;
      case Deep::kOpaque:
        // From the camera at (0, 8, -8) this box lies 28 m down and 28 m ahead, right on the 45
        // degree view axis at about 39.6 m, just within the shadow distance of 40. The floor hides
        // it from the picture, so the pixel checks stay the same for each case.
        rig.AddMesh("box", "white", {0, -20, 20});
        break;
      case Deep::kStatic:
        rig.AddMesh("box", "white", {0, -20, 20})->isStatic = true;
        break;
      case Deep::kTransparent:
        rig.AddMesh("box", "glass", {0, -20, 20});
        break;
      case Deep::kOutOfView:
        // Measured along the view axis this lies at (28 - 32) * 0.707, about -2.8 m, so it is
        // behind the camera although it is as deep as the others.
        rig.AddMesh("box", "white", {0, -20, -40});
        break;
    }
    rig.Frame();  // static objects are batched from the second frame on
    const Image shot = rig.Frame();
    EXPECT_GE(rig.renderer->stats().shadowSpan, c.wantAtLeast);
    EXPECT_LE(rig.renderer->stats().shadowSpan, c.wantAtMost);
    // Still in the right place on the floor.
    const Vec3 shadowed = cam->WorldToScreenPoint({3, 0, 0});
    const Vec3 open = cam->WorldToScreenPoint({-3, 0, 0});
    EXPECT_NEAR(Luma(shot, int(shadowed.x), int(shadowed.y)), 77, 12);
    EXPECT_NEAR(Luma(shot, int(open.x), int(open.y)), 255, 8);
  }
  QualitySettings::SetCurrent(QualitySettings::Tiers()[0]);
}

TEST(OffscreenRender, FifteenDotsAreOneInstancedDrawCall) {
  CS_RUN_IN_GL_CHILD();
  OPEN_GL_RIG(rig);
  Camera* cam = rig.AddCamera({0, 0, -10}, {0, 0, 0}, {0, 0, 0, 1});
  rig.AddMaterial("dot", {1, 1, 1, 1}, Shading::kUnlit, BlendMode::kOpaque, false);
  std::vector<Vec3> dots;
  for (int i = 0; i < 15; ++i) {
    // The dots run from x = -2.8 to 2.8 in steps of 0.4, wider than their 0.25 m diameter, so none
    // covers another's centre and each can be checked on its own. They differ only in position,
    // which is what lets one instanced call draw them all.
    const Vec3 p{-2.8f + 0.4f * i, 0.25f * (i % 5) - 0.5f, 0};
    rig.AddMesh("sphere", "dot", p, Vec3(0.25f));
    dots.push_back(p);
  }
  const Image shot = rig.Frame();
  EXPECT_EQ(rig.renderer->stats().drawCalls, 1);
  EXPECT_EQ(rig.renderer->stats().instances, 15);
  for (const Vec3& p : dots) {
    const Vec3 s = cam->WorldToScreenPoint(p);
    EXPECT_TRUE(Near(shot, int(s.x), int(s.y), {255, 255, 255}));
  }
}

TEST(OffscreenRender, StaticObjectsAreMergedIntoOneDrawThatLooksTheSame) {
  CS_RUN_IN_GL_CHILD();
  OPEN_GL_RIG(rig, {96, 96});
  rig.AddCamera({0, 6, -10}, {25, 0, 0}, {0, 0, 0, 1});
  rig.AddMaterial("stone", {0.8f, 0.7f, 0.6f, 1}, Shading::kUnlit, BlendMode::kOpaque, false);
  std::vector<MeshRenderer*> parts;
  for (int i = 0; i < 8; ++i) {
    // Meshes alternate and each part has its own colour, so the merged batch has to carry both the
    // different shapes and the colours. Unmerged, the parts fall into two groups by mesh, hence
    // two calls on the first frame.
    parts.push_back(rig.AddMesh(i % 2 ? "box" : "sphere", "stone", {-3.5f + i, 0, 0}, Vec3(0.8f)));
    parts.back()->isStatic = true;
    parts.back()->color = {1, i / 8.0f, 1, 1};
  }
  const Image separate = rig.Frame();  // seen for the first time: drawn one group at a time
  EXPECT_EQ(rig.renderer->stats().drawCalls, 2) << "boxes and spheres";
  const Image batched = rig.Frame();
  EXPECT_EQ(rig.renderer->stats().drawCalls, 1);
  EXPECT_EQ(rig.renderer->stats().staticBatches, 1);
  int differing = 0;
  for (int y = 0; y < 96; ++y)
    for (int x = 0; x < 96; ++x)
      if (!Near(batched, x, y, PixelAt(separate, x, y), 2)) ++differing;
  EXPECT_LE(differing, 4) << "batching changes the draw calls, not the picture";

  // A hidden member splits the batch into the runs on either side of it.
  parts[3]->object().SetActive(false);
  rig.Frame();
  // Hiding part 3 leaves parts 0 to 2 and 4 to 7, two separate ranges of the batch's indices. The
  // batch is not rebuilt for it; it is drawn in two pieces.
  EXPECT_EQ(rig.renderer->stats().drawCalls, 2);

  // Switching batching off stops new batches but keeps the existing one. It still takes its two
  // calls, and the eight new boxes share a mesh and a material and so add one instanced call: 2 +
  // 1 = 3.
  rig.renderer->SetStaticBatching(false);
  for (int i = 0; i < 8; ++i)
    rig.AddMesh("box", "stone", {0, 2, float(i)})->isStatic = true;
  rig.Frame();
  rig.Frame();
  EXPECT_EQ(rig.renderer->stats().drawCalls, 3) << "new static objects stay unbatched";
}

TEST(OffscreenRender, ReplacementViewsShowFlatColourNormalsDepthAndOverdraw) {
  CS_RUN_IN_GL_CHILD();
  OPEN_GL_RIG(rig);
  Camera* cam = rig.AddCamera({0, 0, -5}, {0, 0, 0}, {0, 0, 1, 1});
  // The depth view is measured against this plane. The face at 4 m shows as 1 - 4 / 10 = 0.6, or
  // 153, so nearer is brighter, and empty space is black instead of the camera's clear colour.
  cam->farClipPlane = 10;
  // Used by the flat and the overdraw view. Overdraw adds it once per face: two faces give 0.25 *
  // 2 = 0.5 and 0.5 * 2 = 1, which is (128, 255, 0).
  cam->replacementColor = {0.25f, 0.5f, 0, 1};
  rig.AddMaterial("red", {1, 0, 0, 1}, Shading::kLit);
  rig.AddMesh("box", "red", {0, 0, 0}, Vec3(2));
  struct Case {
    ReplacementView view;
    Rgb centre;
    Rgb corner;
  };
  const std::vector<Case> cases = {
      {ReplacementView::kFlatColor, {64, 128, 0}, {0, 0, 255}},
      // The face towards the camera looks down -Z: (0, 0, -1) * 0.5 + 0.5.
      {ReplacementView::kNormals, {128, 128, 0}, {0, 0, 255}},
      // Its depth is 4 m of a 10 m range.
      {ReplacementView::kDepth, {153, 153, 153}, {0, 0, 0}},
      // Front and back faces both add up where the box is.
      {ReplacementView::kOverdraw, {128, 255, 0}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    cam->replacementView = c.view;
    const Image shot = rig.Frame();
    EXPECT_TRUE(Near(shot, 32, 48, c.centre)) << static_cast<int>(c.view);
    EXPECT_TRUE(Near(shot, 1, 1, c.corner)) << static_cast<int>(c.view);
  }
}

// The colour `from` takes `amount` of the way to `to`, in 8-bit steps.
Rgb Mix(Rgb from, Rgb to, float amount) {
  // Rounds to the nearest step as an 8-bit target does. Red a quarter of the way to green is 255 -
  // 63.75 = 191.25 and 63.75, which becomes (191, 64, 0).
  auto m = [&](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * amount)); };
  return {m(from.r, to.r), m(from.g, to.g), m(from.b, to.b)};
}

TEST(OffscreenRender, DistanceFogBlendsFarSurfacesTowardsItsColourAndLeavesTheRestAlone) {
  CS_RUN_IN_GL_CHILD();
  OPEN_GL_RIG(rig);
  RedBoxOverBlue(rig);  // the box's face is 4 m in front of the camera
  Camera* cam = Camera::Main(*rig.world);
  const Image before = rig.Frame();
  auto* fog = cam->object().AddComponent<DistanceFog>();
  fog->color = {0, 1, 0, 1};
  fog->SetEnabled(false);
  EXPECT_EQ(rig.Frame().pixels, before.pixels) << "a disabled fog draws exactly as no fog";
  fog->SetEnabled(true);
  struct Case {
    const char* name;
    float start, end;
    ReplacementView view;
    Rgb centre;
  };
  const Rgb red{255, 0, 0}, green{0, 255, 0};
  // The face is 4 m away, so a range of 2 to 10 gives (4 - 2) / (10 - 2) = 0.25. With the end at 3
  // the face is past it and fully fogged; with the start at 4.5 it is not reached. A range of 3 to
  // 1 cannot be divided up and becomes a step at the start distance.
  const std::vector<Case> cases = {
      {"a quarter of the way in", 2, 10, ReplacementView::kNone, Mix(red, green, 0.25f)},
      {"beyond the end: the fog's colour", 1, 3, ReplacementView::kNone, green},
      {"nearer than the start: untouched", 4.5f, 40, ReplacementView::kNone, red},
      {"an end before the start: a hard edge", 3, 1, ReplacementView::kNone, green},
      {"inspection views are never fogged", 1, 3, ReplacementView::kFlatColor, {64, 128, 0}},
  };
  cam->replacementColor = {0.25f, 0.5f, 0, 1};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fog->startDistance = c.start;
    fog->endDistance = c.end;
    cam->replacementView = c.view;
    const Image shot = rig.Frame();
    EXPECT_TRUE(Near(shot, 32, 48, c.centre, 2));
    EXPECT_TRUE(Near(shot, 1, 1, {0, 0, 255}, 0)) << "the clear colour is the sky, not fogged";
  }
  // The amount the shaders apply, as the game can ask for it.
  fog->startDistance = 2;
  fog->endDistance = 10;
  EXPECT_FLOAT_EQ(fog->Amount(4), 0.25f);
  fog->startDistance = 3;
  fog->endDistance = 1;
  // The two distances lie on either side of the step at 3 m, so no blend is left between them
  // although the end is nearer than the start.
  EXPECT_FLOAT_EQ(fog->Amount(2.9f), 0.0f);
  EXPECT_FLOAT_EQ(fog->Amount(3.1f), 1.0f);
}

// One soft white sprite, 1.5 m across, standing still at the origin for 10 s.
ParticleSystem* AddStillSprite(GlRig& rig) {
  SceneObject* fx = rig.world->CreateObject("Sparks");
  // Kept inactive until the fields are set, so the system starts with this single burst and not
  // with its defaults. Equal start and end values, no speed and a lifetime far beyond a few frames
  // make the picture the same on each frame.
  fx->SetActive(false);
  auto* ps = fx->AddComponent<ParticleSystem>();
  ps->rateOverTime = 0;
  ps->bursts = {{0, 1}};
  ps->startSpeed = {0, 0};
  ps->startSize = {1.5f, 1.5f};
  ps->startLifetime = {10, 10};
  ps->startColor = ps->endColor = {1, 1, 1, 1};
  fx->SetActive(true);
  return ps;
}

TEST(OffscreenRender, FogTintsBlendedParticlesAndFadesAdditiveOnes) {
  CS_RUN_IN_GL_CHILD();
  OPEN_GL_RIG(rig);
  Camera* cam = rig.AddCamera({0, 0, -6}, {0, 0, 0}, {0, 0, 0, 1});
  auto* fog = cam->object().AddComponent<DistanceFog>();
  fog->color = {0, 1, 0, 1};
  fog->startDistance = 0;
  fog->endDistance = 12;  // the sprite 6 m away takes half the fog
  rig.AddMaterial("glow", {1, 1, 1, 1}, Shading::kUnlit, BlendMode::kAdditive, false);
  ParticleSystem* ps = AddStillSprite(rig);
  EXPECT_TRUE(Near(rig.Frame(), 32, 48, {128, 255, 128}, 3)) << "white halfway to green";
  // Only the material changes; the same sprite is drawn again. Additive light cannot be mixed
  // towards the fog's colour, since that would add green to the scene, so it is scaled down
  // instead: white at half fog over black is 128 in each channel.
  ps->material.name = "glow";
  EXPECT_TRUE(Near(rig.Frame(), 32, 48, {128, 128, 128}, 3)) << "added light fades to half";
}

// One quad of the UI list: (x, y, w, h) in pixels.
void AddQuad(UiDrawList& list, Vec4 r, Color c, const Image* image = nullptr, Vec4 clip = {}) {
  // Taken before the vertices are added, so the quad's indices count from its own first corner and
  // many quads can share one list. The index start is noted the same way below, as the batch
  // refers to its six indices by position.
  const uint32_t base = static_cast<uint32_t>(list.vertices.size());
  list.vertices.push_back({{r.x, r.y}, {0, 0}, c});
  list.vertices.push_back({{r.x + r.z, r.y}, {1, 0}, c});
  list.vertices.push_back({{r.x + r.z, r.y + r.w}, {1, 1}, c});
  list.vertices.push_back({{r.x, r.y + r.w}, {0, 1}, c});
  const uint32_t first = static_cast<uint32_t>(list.indices.size());
  for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
    list.indices.push_back(base + i);
  // Without an image the quad is plain colour, and the default all-zero clip rectangle leaves it
  // uncut; both are used by the quads in the tests below.
  list.batches.push_back({image, first, 6, clip});
}

TEST(OffscreenRender, TheUiIsDrawnOverTheSceneInScreenPixels) {
  CS_RUN_IN_GL_CHILD();
  OPEN_GL_RIG(rig);
  RedBoxOverBlue(rig);
  Image green;
  green.Resize(2, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) {
      green.at(x, y)[1] = 255;
      green.at(x, y)[3] = 255;
    }
  UiDrawList ui;
  AddQuad(ui, {0, 0, 16, 16}, {1, 1, 1, 1}, &green);                     // top-left, textured
  AddQuad(ui, {24, 40, 16, 16}, {1, 1, 1, 0.5f});                        // over the box, half alpha
  AddQuad(ui, {40, 70, 24, 24}, {1, 1, 0, 1}, nullptr, {40, 70, 8, 8});  // clipped to 8×8
  const Image shot = rig.Frame(&ui);
  EXPECT_EQ(rig.renderer->stats().uiDrawCalls, 3);
  EXPECT_TRUE(Near(shot, 4, 4, {0, 255, 0})) << "y runs down from the top";
  // Half white over red keeps red at 255 and lifts green and blue to 0.5 * 255, about 128.
  EXPECT_TRUE(Near(shot, 30, 46, {255, 128, 128})) << "blended half over the red box";
  EXPECT_TRUE(Near(shot, 43, 73, {255, 255, 0}));
  // The quad reaches from (40, 70) to (64, 94), so this point is inside it but beyond the clip,
  // which ends at (48, 78). The clear colour must show through.
  EXPECT_TRUE(Near(shot, 52, 82, {0, 0, 255})) << "outside the clip rectangle";
  // The image changes: the renderer sees the new version.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x)
      green.at(x, y)[0] = 255;
  // The renderer keeps the uploaded texture for an image, and the raised version tells it that the
  // pixels have changed. Writing pixels without raising it is not enough. Red added to the green
  // gives yellow.
  ++green.version;
  EXPECT_TRUE(Near(rig.Frame(&ui), 4, 4, {255, 255, 0}));
}

TEST(OffscreenRender, TheImpactShakeAndFlashChangeOnlyThePictureUnderTheUi) {
  CS_RUN_IN_GL_CHILD();
  OPEN_GL_RIG(rig);
  RedBoxOverBlue(rig);
  UiDrawList ui;
  AddQuad(ui, {0, 0, 8, 8}, {0, 1, 0, 1});  // a corner of the HUD
  // Where the red box's pixels sit on average.
  const auto boxCentre = [](const Image& shot) {
    Vec2 sum(0);
    int n = 0;
    for (int y = 0; y < shot.height; ++y)
      for (int x = 0; x < shot.width; ++x)
        if (PixelAt(shot, x, y).r > 200 && PixelAt(shot, x, y).b < 200) {
          sum += Vec2(x, y);
          ++n;
        }
    return n ? sum / static_cast<float>(n) : Vec2(-1);
  };
  const Image still = rig.Frame(&ui);
  const Vec3 eye = Camera::Main(*rig.world)->transform().position();
  ScreenFeedback& feedback = rig.renderer->feedback();
  feedback.AddShake(200, 1);
  feedback.AddFlash(0.5f, 1);
  // The frame draws them as they stand, then lets them age.
  const Vec2 moved = feedback.shakeOffset() * (96.0f / ScreenFeedback::kReferenceHeight);
  // Read before the frame along with the offset above, since the frame ages both after drawing
  // them. White at alpha 0.5 adds int(127.5) = 127 to the empty red and green of the background,
  // while its blue is already full.
  const int white = static_cast<int>(255 * feedback.flashAlpha());
  const Image shaken = rig.Frame(&ui);
  EXPECT_LT(feedback.flashAlpha(), 0.5f);
  // Guards the two comparisons below: with an offset under a pixel they would pass within their
  // tolerance even if the picture never moved.
  ASSERT_GT(glm::length(moved), 1.0f) << "a shake this strong moves the picture";
  const Vec2 shift = boxCentre(shaken) - boxCentre(still);
  EXPECT_NEAR(shift.x, moved.x, 1.0f);
  EXPECT_NEAR(shift.y, moved.y, 1.0f);
  EXPECT_EQ(Camera::Main(*rig.world)->transform().position(), eye) << "the camera stays put";
  EXPECT_TRUE(Near(shaken, 62, 94, {white, white, 255}, 8)) << "the flash brightens the scene";
  EXPECT_TRUE(Near(shaken, 4, 4, {0, 255, 0}, 0)) << "but not the UI over it";

  feedback.SetEnabled(false);
  const Image off = rig.Frame(&ui);
  EXPECT_EQ(off.pixels, still.pixels) << "switched off: the still picture again";
}

TEST(OffscreenRender, AWorldSpaceCanvasIsDrawnInTheSceneBehindWhatStandsInFrontOfIt) {
  CS_RUN_IN_GL_CHILD();
  OPEN_GL_RIG(rig);
  RedBoxOverBlue(rig);  // a 2 m box at the origin, seen from 5 m in front
  const Camera& camera = *Camera::Main(*rig.world);
  // Two canvases of 1 cm units: a small green one in front of the box, a wide yellow one behind.
  UiWorldDrawList panels;
  AddQuad(panels.list, {-25, -25, 50, 50}, {0, 1, 0, 1});
  AddQuad(panels.list, {-300, -100, 600, 200}, {1, 1, 0, 1});
  // Turns canvas units into metres and flips y, because the UI list runs downwards and the world
  // upwards. The first quad becomes 0.5 m square and the second 6 m by 2 m.
  const Mat4 units = glm::scale(Mat4(1), Vec3(0.01f, -0.01f, 1));
  // The pairs 0, 6 and 6, 6 select the six indices that AddQuad appended for each quad. The box
  // spans z = -1 to 1, so z = -2 is in front of it and z = 2 behind.
  panels.canvases.push_back({glm::translate(Mat4(1), Vec3(0, 0, -2)) * units, 0, 6});
  panels.canvases.push_back({glm::translate(Mat4(1), Vec3(0, 0, 2)) * units, 6, 6});
  rig.world->RunFrame(1.0f / 60);
  rig.renderer->Render(*rig.world, nullptr, &panels);
  Image shot;
  rig.window->ReadPixels(shot);
  EXPECT_EQ(rig.renderer->stats().uiDrawCalls, 2);
  const auto at = [&](const Vec3& p) {
    const Vec3 s = camera.WorldToScreenPoint(p);
    return std::pair{static_cast<int>(s.x), static_cast<int>(s.y)};
  };
  const auto [cx, cy] = at({0, 0, -2});
  EXPECT_TRUE(Near(shot, cx, cy, {0, 255, 0})) << "in front of the box";
  // The point is chosen to miss the green canvas. The line of sight from the eye at z = -5 passes
  // z = -2 at a height of 0.7 * 3 / 7 = 0.3, above the canvas edge at 0.25, and meets the box's
  // face at 0.4, well within it.
  const auto [bx, by] = at({0, 0.7f, 2});
  EXPECT_TRUE(Near(shot, bx, by, {255, 0, 0})) << "the box hides the canvas behind it";
  // This line of sight is already at x = 1.37 when it reaches the front of the box and at 2.06 at
  // its back, so it passes beside the box, whose side is at 1. It still lands on the canvas, which
  // reaches to 3.
  const auto [sx, sy] = at({2.4f, 0.5f, 2});
  EXPECT_TRUE(Near(shot, sx, sy, {255, 255, 0})) << "beside the box the canvas shows";
}

TEST(OffscreenRender, ParticlesAndTrailsShowOverTheScene) {
  CS_RUN_IN_GL_CHILD();
  OPEN_GL_RIG(rig);
  Camera* cam = rig.AddCamera({0, 0, -6}, {0, 0, 0}, {0, 0, 0, 1});
  ParticleSystem* ps = AddStillSprite(rig);
  const Image sparks = rig.Frame();
  EXPECT_EQ(rig.renderer->stats().particles, 1);
  EXPECT_GT(Luma(sparks, 32, 48), 200) << "a soft white sprite at the centre";
  EXPECT_LT(Luma(sparks, 32, 10), 10);

  // The sprite would otherwise still light the middle of the screen and spoil the dark check below
  // the trail.
  ps->object().SetActive(false);
  SceneObject* disc = rig.world->CreateObject("Disc");
  disc->transform().SetPosition({-2, 1.5f, 0});
  auto* trail = disc->AddComponent<TrailRenderer>();
  trail->time = 5;
  trail->startWidth = trail->endWidth = 0.5f;
  trail->startColor = trail->endColor = {1, 0.5f, 0, 1};
  // Each frame gives the trail one more position, from x = -2 to 1.5. The eight frames take about
  // 0.13 s, far less than its 5 s, so the whole streak is still there. The checked point, x =
  // -0.25, is halfway along it; at 0.5 m wide it ends at y = 1.25, well above the dark point at
  // 0.5.
  for (int i = 0; i < 8; ++i) {
    disc->transform().SetPosition({-2.0f + 0.5f * i, 1.5f, 0});
    rig.Frame();
  }
  const Image streak = rig.Frame();
  const Vec3 mid = cam->WorldToScreenPoint({-0.25f, 1.5f, 0});
  EXPECT_TRUE(Near(streak, int(mid.x), int(mid.y), {255, 128, 0}, 12));
  const Vec3 below = cam->WorldToScreenPoint({-0.25f, 0.5f, 0});
  EXPECT_LT(Luma(streak, int(below.x), int(below.y)), 10);
}

TEST(OffscreenRender, TheOverlayRunsHooksAndTheInspectorOpensOnF1) {
  CS_RUN_IN_GL_CHILD();
  OPEN_GL_RIG(rig, {320, 480});
  RedBoxOverBlue(rig);
  // Created after the rig, so it is destroyed before it and the window and GL context it was given
  // outlive it.
  DebugOverlay::Result created =
      DebugOverlay::Create(rig.window->handle(), rig.window->glContext(), rig.window->es());
  ASSERT_TRUE(created.overlay) << created.error;
  DebugOverlay& overlay = *created.overlay;
  auto frame = [&] { return FrameWithOverlay(rig, overlay); };
  int calls = 0;
  const int hook = overlay.AddHook([&](ImmediateGui& gui) {
    ++calls;
    gui.Label({0, 0, 320, 20}, "16.7ms - 60.0fps",
              {14, {1, 0, 0, 1}, true, ImmediateGui::Align::kUpperRight});
  });
  const Image closed = frame();
  EXPECT_EQ(calls, 1);
  int redText = 0;
  // The text is aligned to the right, so only the right half is searched. The wide tolerance of 40
  // accepts letter pixels that are softened at their edges.
  for (int y = 0; y < 20; ++y)
    for (int x = 160; x < 320; ++x)
      if (Near(closed, x, y, {255, 0, 0}, 40)) ++redText;
  EXPECT_GT(redText, 20) << "the label is drawn at the upper right";

  SDL_Event f1{};
  f1.type = SDL_KEYDOWN;
  f1.key.keysym.sym = SDLK_F1;
  // The event is handed to the overlay directly, without going through the window's event queue.
  overlay.ProcessEvent(f1);
  EXPECT_TRUE(overlay.inspectorOpen());
  overlay.Select(rig.world->Find("box"));
  frame();
  const Image open = frame();  // the window settles its size on the first frame
  int changed = 0;
  for (int y = 100; y < 280; ++y)
    for (int x = 20; x < 300; ++x)
      if (!Near(open, x, y, PixelAt(closed, x, y), 10)) ++changed;
  EXPECT_GT(changed, 5000) << "the inspector window covers the upper part of the screen";

  overlay.RemoveHook(hook);
  frame();
  // The hook ran once in the frame before the inspector opened and once in each of the two after
  // it. The frame following its removal must leave the count at 3.
  EXPECT_EQ(calls, 3);
}

// Closed (no inspector, no hook, no gizmo line) the overlay runs no ImGui frame and draws
// nothing; each of the three brings the frame back, and it goes again with them.
TEST(OffscreenRender, AClosedOverlayRunsNoImGuiFrame) {
  CS_RUN_IN_GL_CHILD();
  OPEN_GL_RIG(rig, {320, 480});
  RedBoxOverBlue(rig);
  DebugOverlay::Result created =
      DebugOverlay::Create(rig.window->handle(), rig.window->glContext(), rig.window->es());
  ASSERT_TRUE(created.overlay) << created.error;
  DebugOverlay& overlay = *created.overlay;
  auto frame = [&] { return FrameWithOverlay(rig, overlay); };
  const Image bare = frame();
  EXPECT_FALSE(overlay.drewLastFrame());
  // ImGui raises this count by one with each new frame begun, so an equal count proves that none
  // was started, even one that would have drawn nothing.
  const int framesBefore = ImGui::GetFrameCount();
  frame();
  EXPECT_EQ(ImGui::GetFrameCount(), framesBefore) << "no ImGui frame while closed";

  SDL_Event f1{};
  f1.type = SDL_KEYDOWN;
  f1.key.keysym.sym = SDLK_F1;
  struct Step {
    const char* what;
    std::function<void()> open, close;
  };
  int hook = 0;
  // The same F1 event opens and closes the inspector, as the key toggles it. The gizmo line has
  // nothing to undo: it lasts for the frame that draws it and must be gone on the next without
  // help.
  const Step steps[] = {
      {"the inspector", [&] { overlay.ProcessEvent(f1); }, [&] { overlay.ProcessEvent(f1); }},
      {"a hook", [&] { hook = overlay.AddHook([](ImmediateGui&) {}); },
       [&] { overlay.RemoveHook(hook); }},
      {"a gizmo line",
       [&] {
         GizmoLines::Shared().Add({-1, 1, 0}, {1, 1, 0}, {0, 1, 0, 1});
       },
       [] {}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.open();
    // Taken anew for each step, since the previous ones have moved the count on. Exactly one frame
    // may be added while open and none after closing.
    const int before = ImGui::GetFrameCount();
    frame();
    EXPECT_TRUE(overlay.drewLastFrame());
    EXPECT_EQ(ImGui::GetFrameCount(), before + 1);
    step.close();
    const Image closed = frame();
    EXPECT_FALSE(overlay.drewLastFrame());
    EXPECT_EQ(ImGui::GetFrameCount(), before + 1) << "closed again: no ImGui frame";
    int changed = 0;
    // Looking at each fourth pixel in both directions gives 80 * 120 = 9600 samples, spread over
    // the whole screen because the three kinds of drawing appear in different places.
    for (int y = 0; y < 480; y += 4)
      for (int x = 0; x < 320; x += 4)
        if (!Near(closed, x, y, PixelAt(bare, x, y), 2)) ++changed;
    EXPECT_EQ(changed, 0) << "closed again, the overlay leaves the picture as it was";
  }
}

}  // namespace
}  // namespace cs
