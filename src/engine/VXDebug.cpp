/*
 * Keeps tables of variables, getters, script commands and pump hooks, which modules fill by
 * appending and a harness searches by name or runs. A read tries the variables first and the
 * getters second, so a variable hides a getter of the same name. Nothing is removed or checked for
 * duplicates, and a lookup stops at the first match, so the earliest registration of a name wins.
 * Variables are held as raw pointers and read at the moment of the query, so what they point to
 * has to stay alive.
 */
#include "engine/VXDebug.h"

#include <cstdio>
#include <cstring>

#include "platform/os.h"

namespace {

struct GetterEntry
{
  std::string name;
  VXDebugGetter getter;
};

struct CommandEntry
{
  std::string name;
  VXDebugCommandFn fn;
};

// Function-local statics: modules register during static initialisation, in any order.
std::vector<VXDebugVar>& Vars()
{
  static std::vector<VXDebugVar> vars;
  return vars;
}
std::vector<GetterEntry>& Getters()
{
  static std::vector<GetterEntry> getters;
  return getters;
}
std::vector<CommandEntry>& Commands()
{
  static std::vector<CommandEntry> commands;
  return commands;
}
std::vector<std::pair<std::string, std::string>>& Usages()
{
  static std::vector<std::pair<std::string, std::string>> usages;
  return usages;
}
std::vector<VXDebugPumpHook>& Hooks()
{
  static std::vector<VXDebugPumpHook> hooks;
  return hooks;
}

// Keeps the name pointer itself, where the getter and command tables copy theirs, so it must stay
// valid as a string literal does. The type must match the pointee, since VXDebugReadVar casts back
// by it.
void Add(const char* name, VXVarType type, void* p) { Vars().push_back({name, type, p}); }

}  // namespace

void VXDebugRegisterVar(const char* name, bool* p) { Add(name, VXVarType::Bool, p); }
void VXDebugRegisterVar(const char* name, uint8_t* p) { Add(name, VXVarType::U8, p); }
void VXDebugRegisterVar(const char* name, int* p) { Add(name, VXVarType::Int, p); }
void VXDebugRegisterVar(const char* name, unsigned* p) { Add(name, VXVarType::UInt, p); }
void VXDebugRegisterVar(const char* name, float* p) { Add(name, VXVarType::Float, p); }
void VXDebugRegisterVar(const char* name, double* p) { Add(name, VXVarType::Double, p); }
void VXDebugRegisterGetter(const char* name, VXDebugGetter getter) { Getters().push_back({name, getter}); }

// Returns true for a known name even when its getter has no value; the text is then "none" and
// *out should not be used. An unknown name leaves both outputs untouched.
bool VXDebugReadVar(const char* name, double* out, std::string* text)
{
  char buf[64];
  for (const VXDebugVar& v : Vars()) {
    if (std::strcmp(v.name, name) != 0) continue;
    switch (v.type) {
      case VXVarType::Bool:
        *out = *(bool*)v.ptr ? 1.0 : 0.0;
        *text = *(bool*)v.ptr ? "true" : "false";
        // Returns at once so that the number formatting below does not overwrite "true" or
        // "false".
        return true;
      case VXVarType::U8:
        *out = *(uint8_t*)v.ptr;
        break;
      case VXVarType::Int:
        *out = *(int*)v.ptr;
        break;
      case VXVarType::UInt:
        *out = *(unsigned*)v.ptr;
        break;
      case VXVarType::Float:
        *out = *(float*)v.ptr;
        break;
      case VXVarType::Double:
        *out = *(double*)v.ptr;
        break;
    }
    // Nine significant digits tell any two floats apart; a double may lose digits in the text, but
    // *out keeps it whole.
    if (v.type == VXVarType::Float || v.type == VXVarType::Double)
      std::snprintf(buf, sizeof buf, "%.9g", *out);
    else
      std::snprintf(buf, sizeof buf, "%.0f", *out);
    *text = buf;
    return true;
  }
  for (const GetterEntry& g : Getters()) {
    if (g.name != name) continue;
    if (!g.getter(out)) {
      *text = "none";
      return true;
    }
    std::snprintf(buf, sizeof buf, "%.9g", *out);
    *text = buf;
    return true;
  }
  return false;
}

void VXDebugRegisterCommand(const char* name, const char* usage, VXDebugCommandFn fn)
{
  Commands().push_back({name, fn});
  Usages().push_back({name, usage});
}

VXDebugCommandFn VXDebugFindCommand(const char* name)
{
  for (const CommandEntry& c : Commands())
    if (c.name == name) return c.fn;
  return nullptr;
}

const std::vector<std::pair<std::string, std::string>>& VXDebugCommandUsages() { return Usages(); }

void VXDebugRegisterPumpHook(VXDebugPumpHook hook) { Hooks().push_back(hook); }

void VXDebugRunPumpHooks()
{
  // A hook must not register another one: growing the vector would invalidate this loop.
  for (VXDebugPumpHook hook : Hooks()) hook();
}

void VXDebugPostKey(uint8_t vk, bool down) { os::PostMessage(down ? os::MSG_KEYDOWN : os::MSG_KEYUP, vk, 0); }
