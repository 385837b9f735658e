// Object types: the triangle meshes read from the mesh index and its mesh files into the
// shared 89-entry object list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/VXGraphics.h"

constexpr int GAME_OBJ_NUM_MAX = 89;

struct GameObject
{
  int type;
  VXGfxVtxList* pMesh;
};

extern GameObject gObjectList[GAME_OBJ_NUM_MAX];
extern int gObjectNum;

std::vector<std::string> ReadFileLines(const char* path);
void LoadObjectMeshes();                           // the index "./meshes/ostrel_main.txt"
void LoadObjectMeshesFrom(const char* indexPath);  // any index (tests, benchmarks)
void ReadCreateObjectMeshes(const char* path);
// Reads and parses the index's mesh files ahead of the first Load that needs them, building
// nothing: that Load then only builds the meshes.
void PrepareObjectMeshes();
void GameObjectFreeMeshes(GameObject* list, int count);
void GameObjectListClear();  // all 89 entries zero, gObjectNum 0

// How one line of a mesh file is read: type numbers by stream extraction, triangle counts as
// by atoi, coordinates as doubles rounded to float, colours as a signed 32-bit strtol.
int MeshReadType(const std::string& line);
int MeshReadCount(const std::string& line);
float MeshReadCoord(const std::string& line);
uint32_t MeshReadColour(const std::string& line);
