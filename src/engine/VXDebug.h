// Hooks for the headless harness: modules publish their process-wide variables by name,
// add script commands, and may run code at every frame's message pump. The game itself
// never reads any of this.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class VXVarType
{
  Bool,
  U8,
  Int,
  UInt,
  Float,
  Double
};

struct VXDebugVar
{
  const char* name;
  VXVarType type;
  void* ptr;
};

void VXDebugRegisterVar(const char* name, bool* p);
void VXDebugRegisterVar(const char* name, uint8_t* p);
void VXDebugRegisterVar(const char* name, int* p);
void VXDebugRegisterVar(const char* name, unsigned* p);
void VXDebugRegisterVar(const char* name, float* p);
void VXDebugRegisterVar(const char* name, double* p);
// A computed variable (e.g. one field of the current play state); returns false when the
// value does not exist right now.
using VXDebugGetter = bool (*)(double* out);
void VXDebugRegisterGetter(const char* name, VXDebugGetter getter);
bool VXDebugReadVar(const char* name, double* out, std::string* text);

// A script command: args are the words after the name; returns false on a usage error.
using VXDebugCommandFn = bool (*)(const std::vector<std::string>& args);
void VXDebugRegisterCommand(const char* name, const char* usage, VXDebugCommandFn fn);
VXDebugCommandFn VXDebugFindCommand(const char* name);
const std::vector<std::pair<std::string, std::string>>& VXDebugCommandUsages();

// Runs at every message pump of the headless host, before the queued messages are sent.
using VXDebugPumpHook = void (*)();
void VXDebugRegisterPumpHook(VXDebugPumpHook hook);
void VXDebugRunPumpHooks();
// A key message for this pump (a simulated player), as if the keyboard had sent it.
void VXDebugPostKey(uint8_t vk, bool down);

// Registers at static initialisation: VX_DEBUG_REGISTER { VXDebugRegisterVar(...); }
struct VXDebugRegistrar
{
  explicit VXDebugRegistrar(void (*fn)()) { fn(); }
};
#define VX_DEBUG_CONCAT2(a, b) a##b
#define VX_DEBUG_CONCAT(a, b) VX_DEBUG_CONCAT2(a, b)
#define VX_DEBUG_REGISTER                                                                       \
  static void VX_DEBUG_CONCAT(sDebugRegister, __LINE__)();                                      \
  static VXDebugRegistrar VX_DEBUG_CONCAT(sDebugRegistrar,                                      \
                                          __LINE__)(VX_DEBUG_CONCAT(sDebugRegister, __LINE__)); \
  static void VX_DEBUG_CONCAT(sDebugRegister, __LINE__)()
