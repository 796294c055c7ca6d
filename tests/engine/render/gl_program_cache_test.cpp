// The program cache on Mesa's software GL (in a GL child process, see gl_child.h): a program
// built once is stored as the driver's binary and linked from it by the next build; a cache
// file that is damaged, cut short, made for other sources or unwritable never breaks a build.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/platform/gl_api.h"
#include "engine/platform/sdl_window.h"
#include "engine/render/gl_program.h"
#include "engine/render/shader_sources.h"
#include "tests/engine/render/gl_child.h"

namespace cs {
namespace {

namespace fs = std::filesystem;

// A window (for its context), a scratch cache folder, and the cache switched off again after.
struct CacheRig {
  std::unique_ptr<SdlWindow> window;
  fs::path dir =
      fs::temp_directory_path() / ("curveshot-program-cache-" + std::to_string(::getpid()));
  CacheRig() {
    fs::remove_all(dir);
    SdlWindow::Result opened = SdlWindow::Open("test", 16, 16, false);
    window = std::move(opened.window);
    SetProgramCacheDir(dir.string());
  }
  ~CacheRig() {
    SetProgramCacheDir("");
    fs::remove_all(dir);
  }
  bool binariesOffered() const {
    GLint formats = 0;
    gl::GetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    return formats > 0;
  }
  // Builds the UI program (a small, real one) under `name`; true when it built as asked.
  bool Build(const char* name, const char* defines = "") {
    GlProgram p;
    return p.Build(name, shaders::kUiVertex, shaders::kUiFragment, defines, false) && p.valid();
  }
  // A rewrite renames a new file into place: another inode.
  ino_t Inode(const char* file) const {
    struct stat st {};
    return ::stat((dir / file).c_str(), &st) == 0 ? st.st_ino : 0;
  }
  std::string Read(const char* file) const {
    std::ifstream in(dir / file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  void Write(const char* file, const std::string& bytes) const {
    fs::create_directories(dir);
    std::ofstream(dir / file, std::ios::binary | std::ios::trunc) << bytes;
  }
};

TEST(GlProgramCache, ABuiltProgramIsStoredAndTheNextBuildLinksItsBinary) {
  CS_RUN_IN_GL_CHILD();
  CacheRig rig;
  if (!rig.window) GTEST_SKIP() << "no GL window";
  if (!rig.binariesOffered()) GTEST_SKIP() << "this driver hands out no program binaries";
  ASSERT_TRUE(rig.Build("ui/test"));
  const std::string stored = rig.Read("ui_test.bin");
  ASSERT_GT(stored.size(), 32u) << "nothing stored under " << rig.dir;
  const ino_t inode = rig.Inode("ui_test.bin");
  ASSERT_TRUE(rig.Build("ui/test"));
  EXPECT_EQ(rig.Inode("ui_test.bin"), inode) << "a good binary is linked, not built again";
  EXPECT_EQ(rig.Read("ui_test.bin"), stored);
}

// Every bad file builds from source and is replaced by a good one.
TEST(GlProgramCache, ABadOrStaleFileIsIgnoredAndRewritten) {
  CS_RUN_IN_GL_CHILD();
  CacheRig rig;
  if (!rig.window) GTEST_SKIP() << "no GL window";
  if (!rig.binariesOffered()) GTEST_SKIP() << "this driver hands out no program binaries";
  ASSERT_TRUE(rig.Build("ui/test"));
  const std::string good = rig.Read("ui_test.bin");
  std::string flipped = good;
  flipped[flipped.size() - 5] ^= 0x5a;
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"garbage", "not a program binary at all"},
      {"cut short", good.substr(0, good.size() / 2)},
      {"a byte of the binary changed", flipped},
      {"trailing bytes", good + "x"},
  };
  // The driver's binary need not be the same bytes each time (Mesa names shaders by a counter),
  // so "rewritten well" means: replaced, and linked as it is by the next build.
  for (const auto& c : cases) {
    rig.Write("ui_test.bin", c.bytes);
    EXPECT_TRUE(rig.Build("ui/test")) << c.what;
    const std::string rewritten = rig.Read("ui_test.bin");
    EXPECT_NE(rewritten, c.bytes) << c.what << ": not rewritten";
    EXPECT_GT(rewritten.size(), 32u) << c.what;
    const ino_t inode = rig.Inode("ui_test.bin");
    EXPECT_TRUE(rig.Build("ui/test")) << c.what;
    EXPECT_EQ(rig.Inode("ui_test.bin"), inode) << c.what << ": the rewritten file was not linked";
  }
  // Other sources under the same name (a shader edited since): rebuilt, and the file follows.
  ASSERT_TRUE(rig.Build("ui/test", "#define UNUSED_VARIANT"));
  EXPECT_NE(rig.Read("ui_test.bin"), good);
}

TEST(GlProgramCache, AnUnwritableFolderStillBuilds) {
  CS_RUN_IN_GL_CHILD();
  CacheRig rig;
  if (!rig.window) GTEST_SKIP() << "no GL window";
  rig.Write("x", "");  // a file where the cache folder's parent should be
  SetProgramCacheDir((rig.dir / "x" / "below-a-file").string());
  EXPECT_TRUE(rig.Build("ui/test"));
  EXPECT_TRUE(rig.Build("ui/test"));
}

}  // namespace
}  // namespace cs
