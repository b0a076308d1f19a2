// Plug-in side of the host interface: each host service looked up by name on
// first use and kept. A service the resolver does not know is not kept (the
// next use asks again) and its wrapper does nothing: a getter gives none, a
// setter leaves the picture alone. Compiled into each plug-in separately
// (PluginServices.cpp), so every plug-in keeps its own resolver and cache.
#pragma once

#include "BrisolaPlugin.h"

namespace pluginservices {

// Kept by the main entry; a new resolver forgets every cached service.
void SetResolver(BrisolaResolver resolver);

void DeclareInterfaceVersion(int32_t version);
// 0 when the host has no version service.
double HostVersion();
void RegisterClass(BrisolaClassRecord* record);
void RegisterGlobalMethod(const BrisolaMethodRecord* record);
// Looks up retain and release ahead of their first use.
void LoadCommonEntryPoints();
void Retain(BrisolaObject object);
void Release(BrisolaObject object);
BrisolaFunction InterfaceRoutine(BrisolaObject object, const char* interfaceName, const char* methodName);
BrisolaObject NewPicture(int32_t width, int32_t height, int32_t depth);
// NULL also when the host does not offer unfilled pictures.
BrisolaObject NewUnfilledPicture(int32_t width, int32_t height, int32_t depth);
bool LockPixels(BrisolaObject picture, bool forWriting, BrisolaPixels* pixels);
void UnlockPixels(BrisolaObject picture);
BrisolaObject PictureGraphics(BrisolaObject picture);
void SetCurrentGraphics(BrisolaObject graphics);
void DrawPicture(BrisolaObject picture, int32_t left, int32_t top, int32_t right, int32_t bottom);
BrisolaObject GetPictureMask(BrisolaObject picture, bool create);
void SetPictureMask(BrisolaObject picture, BrisolaObject mask);
// The host's RunTasks; without it the tasks run one after another on the
// calling thread.
void RunTasks(int32_t count, bool callerHelps, BrisolaTaskProc task, void* context);

// The instance data of a registered class inside an object.
template <typename T>
inline T* InstanceData(BrisolaObject object, const BrisolaClassRecord& cls) {
  return reinterpret_cast<T*>(reinterpret_cast<char*>(object) + cls.dataOffset);
}

}  // namespace pluginservices
