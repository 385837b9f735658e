// Object types: the triangle meshes read from the mesh index and its mesh files into the
// shared 89-entry object list.
#pragma once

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
void LoadObjectMeshes();
void ReadCreateObjectMeshes(const char* path);
void GameObjectFreeMeshes(GameObject* list, int count);
void GameObjectListClear();  // all 89 entries zero, gObjectNum 0
