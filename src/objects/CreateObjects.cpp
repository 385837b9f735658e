// Reads the mesh index and its mesh files into gObjectList. The files are read the way the
// game always read them on Windows: text mode (CR LF is one line break), signed 32-bit
// hexadecimal colours, stream-extracted numbers.
#include "objects/CreateObjects.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>

#define VX_REPORT_FILE "src\\CreateObjects"
#include "engine/VXDataPath.h"
#include "engine/VXReport.h"

GameObject gObjectList[GAME_OBJ_NUM_MAX];
int gObjectNum = 0;

static const char* const MESH_INDEX_PATH = "./meshes/ostrel_main.txt";

static std::vector<std::string> SplitLines(std::string text)
{
  std::vector<std::string> lines;
  std::istringstream in(std::move(text));
  while (!in.eof() && !in.fail()) {
    std::string line;
    std::getline(in, line);
    // Text mode turns CR LF into LF; a CR not followed by LF stays.
    if (!in.eof() && !line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
  }
  return lines;
}

// The whole file, or false (and the line saying why) when it cannot be read.
static bool ReadText(const char* path, std::string* text)
{
  const VXDataReadResult result = VXDataReadWholeFile(path, VX_DATA_FILE_LIMIT, text);
  if (result == VX_DATA_READ_OK) return true;
  VXDataPrintUnreadable(path, result, errno);
  return false;
}

std::vector<std::string> ReadFileLines(const char* path)
{
  std::string text;
  if (!ReadText(path, &text)) return {};
  return SplitLines(std::move(text));
}

int MeshReadType(const std::string& line)
{
  std::istringstream in(line);
  int value = 0;
  in >> value;  // a failed extraction leaves 0 (or the clamped limit on overflow)
  return value;
}

int MeshReadCount(const std::string& line) { return std::atoi(line.c_str()); }

// [white space][sign]digits[.digits] and nothing after: strtod reads these exactly as stream
// extraction does, many times faster.
static bool IsPlainDecimal(const char* s)
{
  while (*s == ' ' || *s == '\t') ++s;
  if (*s == '-' || *s == '+') ++s;
  if (!std::isdigit((unsigned char)*s)) return false;
  while (std::isdigit((unsigned char)*s)) ++s;
  if (*s == '.')
    for (++s; std::isdigit((unsigned char)*s);) ++s;
  return *s == '\0';
}

float MeshReadCoord(const std::string& line)
{
  if (IsPlainDecimal(line.c_str())) return (float)std::strtod(line.c_str(), nullptr);
  std::istringstream in(line);
  double value = 0.0;
  in >> value;
  return (float)value;
}

uint32_t MeshReadColour(const std::string& line)
{
  // strtol with a 32-bit long: out-of-range values clamp to LONG_MAX / LONG_MIN.
  long long value = std::strtoll(line.c_str(), nullptr, 16);
  if (value > INT32_MAX) value = INT32_MAX;
  if (value < INT32_MIN) value = INT32_MIN;
  return (uint32_t)(int32_t)value;
}

namespace {

// A mesh file as read, by path: every state's Load reads the same files, and parsing their
// numbers took most of a screen change's main-thread time. A file whose text has changed is
// parsed again.
struct MeshBlock
{
  int type;
  std::vector<float> coords;      // x y of three vertices per triangle
  std::vector<uint32_t> colours;  // and their three colours
};

struct MeshFile
{
  bool parsed = false;
  std::string text;
  std::vector<MeshBlock> blocks;  // the whole blocks, at most as many as the list holds
  bool more = false;              // blocks beyond those
  bool cutOff = false;            // then a block the file ends inside
  int cutOffType = 0;
};

std::map<std::string, MeshFile> sMeshFiles;

void Parse(MeshFile* file)
{
  const std::vector<std::string> lines = SplitLines(file->text);
  const long long lineNum = (long long)lines.size();
  long long i = 0;
  file->blocks.clear();
  file->more = file->cutOff = false;
  while (i >= 0 && i < lineNum) {  // a negative count steps back; before the start, nothing is left
    if ((int)file->blocks.size() >= GAME_OBJ_NUM_MAX) {  // the list is full by then, whatever it held
      file->more = true;
      break;
    }
    const int type = MeshReadType(lines[i]);
    const long long triNum = (i + 1 < lineNum) ? MeshReadCount(lines[i + 1]) : 0;
    // The last colour line of the block must exist; a cut-off block would read past the file.
    if (i + 1 >= lineNum || (triNum > 0 && i + 2 + 9 * triNum > lineNum)) {
      file->cutOff = true;
      file->cutOffType = type;
      break;
    }
    MeshBlock block{type, {}, {}};
    for (long long t = 0; t < triNum; ++t) {
      const std::string* v = &lines[i + 2 + 9 * t];
      for (int k = 0; k < 3; ++k) {
        block.coords.push_back(MeshReadCoord(v[3 * k]));
        block.coords.push_back(MeshReadCoord(v[3 * k + 1]));
        block.colours.push_back(MeshReadColour(v[3 * k + 2]));
      }
    }
    file->blocks.push_back(std::move(block));
    i += 3 + 9 * triNum;
  }
  file->parsed = true;
}

void PrintListFull(const char* path)
{
  std::printf(
      "Mesh file %s holds more object types than the list has room for (%d); the rest "
      "is ignored\n",
      path, GAME_OBJ_NUM_MAX);
  std::fflush(stdout);
}

// The file's blocks, parsed again only when its text has changed; null when it cannot be read.
const MeshFile* ParsedMeshFile(const char* path)
{
  std::string text;
  if (!ReadText(path, &text)) return nullptr;
  MeshFile& file = sMeshFiles[path];
  if (!file.parsed || file.text != text) {
    file.text = std::move(text);
    Parse(&file);
  }
  return &file;
}

}  // namespace

void ReadCreateObjectMeshes(const char* path)
{
  const MeshFile* parsed = ParsedMeshFile(path);
  if (!parsed) return;
  const MeshFile& file = *parsed;
  for (const MeshBlock& block : file.blocks) {
    if (gObjectNum >= GAME_OBJ_NUM_MAX) {
      PrintListFull(path);
      return;
    }
    GameObject* qObj = &gObjectList[gObjectNum++];
    qObj->type = block.type;
    VXGfxTriStart();
    const float* c = block.coords.data();
    const uint32_t* colour = block.colours.data();
    for (size_t t = 0; t < block.colours.size() / 3; ++t, c += 6, colour += 3)
      VXGfxTriAdd(c[0], c[1], colour[0], c[2], c[3], colour[1], c[4], c[5], colour[2]);
    qObj->pMesh = VXGfxTriEnd();
    VX_ASSERT_MESG(qObj->pMesh, "Mesg: fail to create object!!");
  }
  if (file.more || (file.cutOff && gObjectNum >= GAME_OBJ_NUM_MAX)) {
    PrintListFull(path);
  } else if (file.cutOff) {
    std::printf("Mesh file %s ends inside the block of object type %d; the block is skipped\n", path,
                file.cutOffType);
    std::fflush(stdout);
  }
}

void LoadObjectMeshesFrom(const char* indexPath)
{
  const std::vector<std::string> paths = ReadFileLines(indexPath);
  for (const std::string& path : paths) ReadCreateObjectMeshes(path.c_str());
  if (gObjectNum < GAME_OBJ_NUM_MAX) {
    // The game cannot run without every object type; say why before the report that the
    // first Unload would give.
    std::printf("Only %d of %d object types were read from %s\n", gObjectNum, GAME_OBJ_NUM_MAX, indexPath);
    std::fflush(stdout);
    GameObjectFreeMeshes(gObjectList, GAME_OBJ_NUM_MAX);
  }
}

void LoadObjectMeshes() { LoadObjectMeshesFrom(MESH_INDEX_PATH); }

void PrepareObjectMeshes()
{
  for (const std::string& path : ReadFileLines(MESH_INDEX_PATH)) ParsedMeshFile(path.c_str());
}

void GameObjectFreeMeshes(GameObject* list, int count)
{
  for (int k = 0; k < count; ++k) {
    VXGfxFree(list[k].pMesh);
    list[k].pMesh = nullptr;
  }
}

void GameObjectListClear()
{
  std::memset(gObjectList, 0, sizeof(gObjectList));
  gObjectNum = 0;
}
