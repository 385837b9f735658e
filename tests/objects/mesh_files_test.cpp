// Mesh files: the line readings, the block walk, the mended broken-file cases and the game's
// own art set.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/VXGraphics.h"
#include "engine/engine_test_util.h"
#include "objects/CreateObjects.h"

namespace fs = std::filesystem;

namespace {

struct ColourCase
{
  const char* line;
  uint32_t colour;
};

TEST(MeshLineReading, ColoursAreSigned32BitHex)
{
  // The values follow strtol in base 16 with a 32-bit long: leading blanks, a sign and 0x are
  // accepted, reading stops at the first character that is no digit, and no digits at all give 0.
  // -1 becomes all ones when taken as unsigned, and -FFFFFFFFF falls below the range and clamps to
  // its lower end.
  const ColourCase cases[] = {
      {"FF00FF00", 0x7FFFFFFFu},  // alpha 0x80 or more clamps to LONG_MAX of a 32-bit long
      {"7F00FF00", 0x7F00FF00u},
      {"0x00FF0000", 0x00FF0000u},
      {"  ff", 0x000000FFu},
      {"12zz", 0x00000012u},
      {"zz", 0u},
      {"", 0u},
      {"-1", 0xFFFFFFFFu},
      {"-FFFFFFFFF", 0x80000000u},
      {"7F00FF00\r", 0x7F00FF00u},
  };
  for (const ColourCase& c : cases)
    EXPECT_EQ(MeshReadColour(c.line), c.colour) << "line \"" << c.line << "\"";
}

TEST(MeshLineReading, NumbersByExtractionAndAtoi)
{
  EXPECT_EQ(MeshReadCoord("abc"), 0.0f);
  EXPECT_EQ(MeshReadCoord("-12.5"), -12.5f);
  EXPECT_EQ(MeshReadCoord("  3.25xyz"), 3.25f);
  EXPECT_EQ(MeshReadCoord("0.1"), (float)0.1);  // read as a double, then rounded
  EXPECT_EQ(MeshReadType(" 12abc"), 12);
  EXPECT_EQ(MeshReadType("x"), 0);
  EXPECT_EQ(MeshReadCount("  +3z"), 3);
  // A negative count is passed on as it is; the block reader is what ends the game on it, as the
  // broken data cases show.
  EXPECT_EQ(MeshReadCount("-2"), -2);
}

// A scratch directory holding a ./meshes folder, made the working directory for the test.
struct MeshDir
{
  fs::path dir, oldCwd;
  MeshDir()
  {
    oldCwd = fs::current_path();
    // mkdtemp writes the folder's real name over the X's, so the template has to be a writable
    // array and not a literal.
    char tmpl[] = "/tmp/tembral-meshes-XXXXXX";
    dir = mkdtemp(tmpl);
    fs::create_directories(dir / "meshes");
    // The mesh code opens paths such as ./meshes/ostrel_main.txt, so the working directory decides
    // which files it sees.
    fs::current_path(dir);
  }
  ~MeshDir()
  {
    // Leaves the folder before deleting it, so the process is never left in a working directory
    // that no longer exists.
    fs::current_path(oldCwd);
    fs::remove_all(dir);
  }
  // Relative paths land in the scratch folder only while a MeshDir is alive. Binary mode keeps CR
  // LF and LF exactly as given.
  static void Write(const std::string& path, const std::string& text)
  {
    std::ofstream(path, std::ios::binary) << text;
  }
};

// One block of type `type` with one triangle (0,0) (1,0) (0,1), colour c, lines joined by eol.
std::string Block(int type, const char* colour = "7F112233", const char* eol = "\n")
{
  const char* v[] = {"0", "0", colour, "1", "0", colour, "0", "1", colour};
  // The header is the type and a triangle count of 1; nine value lines follow, x, y and colour for
  // each corner. The last line also ends with eol.
  std::string s = std::to_string(type) + eol + "1" + eol;
  for (int k = 0; k < 9; ++k) s += std::string(v[k]) + eol;
  return s;
}

// Puts an empty line between blocks but none after the last: Blocks(0, 1) is block 0, an empty
// line, block 1. Callers that append another block must add the separator themselves.
std::string Blocks(int first, int last)
{
  std::string s;
  for (int t = first; t <= last; ++t) s += (t > first ? "\n" : "") + Block(t);
  return s;
}

TEST(ReadFileLines, LinesAsTheGameReadsThem)
{
  MeshDir d;
  const struct
  {
    const char* text;
    std::vector<std::string> lines;
  } cases[] = {
      {"a\nb\n", {"a", "b", ""}},                  // a final line feed gives an empty last line
      {"a\nb", {"a", "b"}},           {"", {""}},  // an empty file is one empty line
      {"a\r\nb\r\n", {"a", "b", ""}},              // CR LF is one line break
      {"a\rb\n", {"a\rb", ""}},                    // a lone CR is part of the line
  };
  for (const auto& c : cases) {
    MeshDir::Write("f.txt", c.text);
    EXPECT_EQ(ReadFileLines("f.txt"), c.lines);
  }
  for (const char* path : {"missing.txt", "meshes"}) {  // a directory cannot be opened as a file either
    // The message goes to stdout with no line feed, so the comparison is with the bare text.
    testing::internal::CaptureStdout();
    EXPECT_TRUE(ReadFileLines(path).empty()) << path;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Unable to open file") << path;
  }
}

// Because dir is a member, the working directory changes before SetUp runs and changes back only
// after TearDown has finished.
struct MeshFiles : GraphicsDevice
{
  MeshDir dir;
  uint32_t firstVertex = 0;
  void SetUp() override
  {
    GraphicsDevice::SetUp();
    GameObjectListClear();
    // Vertex copies gather in one array, so a test's own vertices start at the count found here.
    firstVertex = VXGfxVertexCopyCount();
  }
  void TearDown() override
  {
    // Frees the meshes of the objects read, before the base class closes the device.
    GameObjectFreeMeshes(gObjectList, gObjectNum);
    GraphicsDevice::TearDown();
  }
  // k counts on across objects: with one triangle in each block, Vertex(3) is the first corner of
  // the second object.
  const VXGfxVertex& Vertex(uint32_t k) { return VXGfxVertexCopies()[firstVertex + k]; }
};

TEST_F(MeshFiles, ReadsBlocksUpToAFinalLineFeedAfterTheLastColour)
{
  for (const char* eol : {"\n", "\r\n"}) {
    // The second pass starts from an empty list, and firstVertex is taken again so that Vertex(0)
    // is this pass's first corner.
    GameObjectFreeMeshes(gObjectList, gObjectNum);
    GameObjectListClear();
    firstVertex = VXGfxVertexCopyCount();
    // Block 7: coordinates "abc" and -12.5, colour FF00FF00; then block 8 with 0x00FF0000.
    std::string text = std::string("7") + eol + "1" + eol + "abc" + eol + "-12.5" + eol + "FF00FF00" + eol +
                       "1" + eol + "0" + eol + "7F00FF00" + eol + "0" + eol + "1" + eol + "0x00FF0000" + eol +
                       eol + Block(8, "0x00FF0000", eol);
    MeshDir::Write("m.txt", text);
    testing::internal::CaptureStdout();
    ReadCreateObjectMeshes("m.txt");
    // No output means that the single line break at the end did not count as a cut block. eol[1]
    // is the terminating zero for LF and the line feed for CR LF.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "line break " << (eol[1] ? "CR LF" : "LF");
    ASSERT_EQ(gObjectNum, 2);
    EXPECT_EQ(gObjectList[0].type, 7);
    EXPECT_EQ(gObjectList[1].type, 8);
    ASSERT_EQ(VXGfxVtxListCount(gObjectList[0].pMesh), 3u);
    // "abc" reads as 0, so the first corner is (0, -12.5), and its colour, with alpha FF, is
    // clamped.
    EXPECT_EQ(Vertex(0).x, 0.0f);
    EXPECT_EQ(Vertex(0).y, -12.5f);
    EXPECT_EQ(Vertex(0).colour, 0x7FFFFFFFu);
    EXPECT_EQ(Vertex(1).colour, 0x7F00FF00u);
    EXPECT_EQ(Vertex(2).colour, 0x00FF0000u);
    EXPECT_EQ(Vertex(3).colour, 0x00FF0000u);
  }
}

TEST_F(MeshFiles, AFileEndingInsideABlockKeepsTheBlocksBeforeIt)
{
  // The third block promises two triangles but holds one.
  std::string text = Blocks(0, 1) + "\n" + "2\n2\n" + Block(9).substr(4);
  // Block(9) opens with four characters of header, "9\n1\n". Cutting them leaves nine value lines
  // under a header that promises two triangles, which need eighteen.
  MeshDir::Write("cut.txt", text);
  testing::internal::CaptureStdout();
  ReadCreateObjectMeshes("cut.txt");
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "Mesh file cut.txt ends inside the block of object type 2; the block is skipped\n");
  EXPECT_EQ(gObjectNum, 2);
  // The slot after the last whole block stays without a mesh.
  EXPECT_EQ(gObjectList[2].pMesh, nullptr);
  // Two whole blocks of three vertices each make the 6.
  EXPECT_EQ(VXGfxVertexCopyCount(), firstVertex + 6) << "no vertex of the broken block is kept";
}

TEST_F(MeshFiles, ExtraObjectTypesBeyondTheListAreIgnored)
{
  // The first file fills all 89 places, so the second finds the list full at its first block.
  MeshDir::Write("meshes/a.txt", Blocks(0, 88));
  MeshDir::Write("meshes/b.txt", Blocks(89, 90));
  MeshDir::Write("meshes/ostrel_main.txt", "./meshes/a.txt\n./meshes/b.txt");
  testing::internal::CaptureStdout();
  LoadObjectMeshes();
  // Two surplus blocks give one report, not one each.
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Mesh file ./meshes/b.txt holds more object types than the list has room for (89); the rest is "
            "ignored\n");
  EXPECT_EQ(gObjectNum, GAME_OBJ_NUM_MAX);
  EXPECT_EQ(gObjectList[88].type, 88);
}

TEST_F(MeshFiles, AnEmptyLastIndexLineIsOneMissingFile)
{
  MeshDir::Write("meshes/a.txt", Blocks(0, 40));
  MeshDir::Write("meshes/b.txt", Blocks(41, 88));
  // The last CR LF leaves a third index line with no path in it. Opening that fails once, after
  // both real files have supplied all 89 types, so the load still completes.
  MeshDir::Write("meshes/ostrel_main.txt", "./meshes/a.txt\r\n./meshes/b.txt\r\n");
  testing::internal::CaptureStdout();
  LoadObjectMeshes();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Unable to open file");
  EXPECT_EQ(gObjectNum, GAME_OBJ_NUM_MAX);
  for (int k = 0; k < GAME_OBJ_NUM_MAX; ++k) EXPECT_EQ(gObjectList[k].type, k);
}

using MeshFilesDeathTest = MeshFiles;

// GoogleTest runs suites whose names end in DeathTest before the others, hence the alias for the
// same fixture.
TEST_F(MeshFilesDeathTest, TooFewObjectTypesEndTheGameRightAfterLoading)
{
  MeshDir::Write("meshes/a.txt", Blocks(0, 2));
  MeshDir::Write("meshes/ostrel_main.txt", "./meshes/a.txt");
  // EXPECT_EXIT matches only the child's stderr, while the game prints to stdout, so the child
  // joins the two before loading. The count report comes first; the assertion in VXGfxFree, given
  // no list, then ends the process.
  EXPECT_EXIT(
      {
        dup2(2, 1);
        LoadObjectMeshes();
      },
      testing::ExitedWithCode(1),
      "Only 3 of 89 object types were read from \\./meshes/ostrel_main\\.txt\nVX_ASSERT_PARM: "
      "pVtxList\nLine: "
      "[0-9]+\nFunc: VXGfxFree\n");
}

TEST_F(MeshFilesDeathTest, ABlockWithoutTrianglesIsFatal)
{
  // Type 5 with a count of 0 is a complete block, unlike a cut one. It is not skipped: no mesh
  // comes out of it, and the assertion on pMesh fires.
  MeshDir::Write("zero.txt", "5\n0\n\n");
  EXPECT_EXIT(
      {
        dup2(2, 1);
        ReadCreateObjectMeshes("zero.txt");
      },
      testing::ExitedWithCode(1),
      "VX_ASSERT_MESG: qObj->pMesh\nLine: [0-9]+\nFunc: ReadCreateObjectMeshes\nFile: src\\\\CreateObjects\n"
      "Mesg: fail to create object!!\n");
}

// Broken mesh data the game cannot run without: each case keeps its report, and the game
// ends with status 1.
TEST_F(MeshFilesDeathTest, BrokenMeshDataEndsTheGameWithItsReport)
{
  // The header's count and the triangles agree, so the file is whole and what stops the game is
  // the limit in VXGfxTriAdd.
  std::string tooMany = "3\n8193\n";
  for (int t = 0; t < 8193; ++t) tooMany += "0\n0\n7F112233\n1\n0\n7F112233\n0\n1\n7F112233\n";
  // "hello" and "world" read as type 0 and count 0, so plain text ends like a block without
  // triangles. For the directory case the mesh file's text plays no part, and the two reports run
  // together because the first has no line feed.
  const struct
  {
    const char* name;
    std::string index;     // the mesh index's text
    std::string meshFile;  // ./meshes/a.txt
    std::string report;    // what the game prints before it ends (a regular expression)
  } cases[] = {
      {"negative triangle count", "./meshes/a.txt", Blocks(0, 1) + "\n5\n-1\n\n",
       "VX_ASSERT_MESG: qObj->pMesh\nLine: [0-9]+\nFunc: ReadCreateObjectMeshes\nFile: src\\\\CreateObjects\n"
       "Mesg: fail to create object!!\n"},
      {"more triangles than a list holds", "./meshes/a.txt", tooMany,
       "VX_ASSERT_MESG: sTriNum < VX_GFX_TRI_NUM_MAX\nLine: [0-9]+\nFunc: VXGfxTriAdd\n.*"
       "Mesg: triangle list overflow!!\n"},
      {"index names a directory", "./meshes", Blocks(0, 88),
       "Unable to open fileOnly 0 of 89 object types were read from \\./meshes/ostrel_main\\.txt\n"
       "VX_ASSERT_PARM: pVtxList\n"},
      {"mesh file is text of another kind", "./meshes/a.txt", "hello\nworld\n",
       "VX_ASSERT_MESG: qObj->pMesh\nLine: [0-9]+\nFunc: ReadCreateObjectMeshes\n"},
  };
  for (const auto& c : cases) {
    MeshDir::Write("meshes/a.txt", c.meshFile);
    MeshDir::Write("meshes/ostrel_main.txt", c.index);
    // The load runs in a child process, so this process's object list stays empty for the next
    // case.
    EXPECT_EXIT(
        {
          dup2(2, 1);
          LoadObjectMeshes();
        },
        testing::ExitedWithCode(1), c.report)
        << c.name;
  }
}

// The game's own art: 89 types numbered by position, every colour readable as written, every
// triangle facing the camera.
TEST_F(MeshFiles, TheGamesArtSetDefinesEveryTypeInOrder)
{
  // Leaves the fixture's scratch folder for the real art; the MeshDir destructor still returns to
  // the directory from before the test.
  fs::current_path(fs::path(TEMBRAL_SOURCE_DIR) / "game");
  const std::vector<std::string> index = ReadFileLines("./meshes/ostrel_main.txt");
  ASSERT_FALSE(index.empty());
  EXPECT_FALSE(index.back().empty()) << "an empty last index line would print \"Unable to open file\"";
  testing::internal::CaptureStdout();
  LoadObjectMeshes();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  ASSERT_EQ(gObjectNum, GAME_OBJ_NUM_MAX);
  // v runs on through all the types, while t starts again for each mesh.
  uint32_t v = 0;
  for (int k = 0; k < GAME_OBJ_NUM_MAX; ++k) {
    EXPECT_EQ(gObjectList[k].type, k);
    const uint32_t n = VXGfxVtxListCount(gObjectList[k].pMesh);
    EXPECT_GE(n, 3u);
    for (uint32_t t = 0; t < n; t += 3, v += 3) {
      const VXGfxVertex &a = Vertex(v), &b = Vertex(v + 1), &c = Vertex(v + 2);
      // Twice the signed area. (0,0) (1,0) (0,1) gives 1 * 1 - 0 * 0 = 1; with the last two
      // corners swapped it gives -1. A triangle with no area gives 0 and fails as well.
      const float area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
      EXPECT_GT(area, 0.0f) << "type " << k << " triangle " << t / 3 << " is not counter-clockwise";
      for (const VXGfxVertex* p : {&a, &b, &c})
        EXPECT_LE(p->colour >> 24, 0x7Fu) << "type " << k << " has a colour that reads as 7FFFFFFF";
    }
  }
}

}  // namespace
