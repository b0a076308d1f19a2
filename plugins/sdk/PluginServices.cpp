/*
 * Forwards each wrapper call to the host service of that name, found through the resolver. Get
 * takes the address from the service's slot, or asks the resolver and fills the slot, and the
 * wrapper then calls it with the signature from the interface header. SetResolver has to come
 * first, since until then a lookup finds nothing and the wrappers fall back to doing nothing,
 * returning null, false or 0.0, or, for RunTasks, running the tasks in place.
 */
#include "PluginServices.h"

#include <atomic>

namespace pluginservices {
namespace {

std::atomic<BrisolaResolver> gResolver{nullptr};

// One cached address per service; written once found, read by any thread.
struct Slot {
  const char* name;
  std::atomic<BrisolaFunction> address{nullptr};
};

Slot gDeclareVersion{BRISOLA_SERVICE_DECLARE_VERSION};
Slot gHostVersion{BRISOLA_SERVICE_HOST_VERSION};
Slot gRegisterClass{BRISOLA_SERVICE_REGISTER_CLASS};
Slot gRegisterGlobal{BRISOLA_SERVICE_REGISTER_GLOBAL};
Slot gRetain{BRISOLA_SERVICE_RETAIN};
Slot gRelease{BRISOLA_SERVICE_RELEASE};
Slot gInterfaceRoutine{BRISOLA_SERVICE_INTERFACE_ROUTINE};
Slot gNewPicture{BRISOLA_SERVICE_NEW_PICTURE};
Slot gNewUnfilledPicture{BRISOLA_SERVICE_NEW_UNFILLED_PICTURE};
Slot gLock{BRISOLA_SERVICE_LOCK_PIXELS};
Slot gUnlock{BRISOLA_SERVICE_UNLOCK_PIXELS};
Slot gGraphics{BRISOLA_SERVICE_PICTURE_GRAPHICS};
Slot gSetCurrent{BRISOLA_SERVICE_SET_CURRENT_GRAPHICS};
Slot gDraw{BRISOLA_SERVICE_DRAW_PICTURE};
Slot gGetMask{BRISOLA_SERVICE_GET_MASK};
Slot gSetMask{BRISOLA_SERVICE_SET_MASK};
Slot gRunTasks{BRISOLA_SERVICE_RUN_TASKS};

// SetResolver empties the slots through this list, so a new slot has to be added here too;
// otherwise it would keep an address from the previous resolver.
Slot* const kAll[] = {&gDeclareVersion, &gHostVersion, &gRegisterClass,    &gRegisterGlobal,
                      &gRetain,         &gRelease,     &gInterfaceRoutine, &gNewPicture,
                      &gLock,           &gUnlock,      &gGraphics,         &gSetCurrent,
                      &gDraw,           &gGetMask,     &gSetMask,          &gNewUnfilledPicture,
                      &gRunTasks};

// Proc has to be the signature of the slot's service, as the cast is unchecked. Two threads may
// both find a slot empty and both ask the resolver; each then stores the address it was given.
template <typename Proc>
Proc Get(Slot& slot) {
  BrisolaFunction f = slot.address.load(std::memory_order_acquire);
  if (!f) {
    BrisolaResolver resolver = gResolver.load(std::memory_order_acquire);
    if (!resolver) return nullptr;
    f = resolver(slot.name);
    if (!f) return nullptr;
    slot.address.store(f, std::memory_order_release);
  }
  return reinterpret_cast<Proc>(f);
}

}  // namespace

void SetResolver(BrisolaResolver resolver) {
  // The resolver is stored before the slots are emptied, so a lookup that sees a slot emptied
  // below asks the new resolver. In the other order it could refill the slot from the old one.
  gResolver.store(resolver, std::memory_order_release);
  for (Slot* slot : kAll) slot->address.store(nullptr, std::memory_order_release);
}

void DeclareInterfaceVersion(int32_t version) {
  if (auto f = Get<BrisolaDeclareVersionProc>(gDeclareVersion)) f(version);
}

double HostVersion() {
  auto f = Get<BrisolaHostVersionProc>(gHostVersion);
  return f ? f() : 0.0;
}

void RegisterClass(BrisolaClassRecord* record) {
  if (auto f = Get<BrisolaRegisterClassProc>(gRegisterClass)) f(record);
}

void RegisterGlobalMethod(const BrisolaMethodRecord* record) {
  if (auto f = Get<BrisolaRegisterGlobalProc>(gRegisterGlobal)) f(record);
}

void LoadCommonEntryPoints() {
  // The result is dropped; the call is made for the slot it fills.
  Get<BrisolaRefProc>(gRetain);
  Get<BrisolaRefProc>(gRelease);
}

void Retain(BrisolaObject object) {
  if (!object) return;
  if (auto f = Get<BrisolaRefProc>(gRetain)) f(object);
}

void Release(BrisolaObject object) {
  if (!object) return;
  if (auto f = Get<BrisolaRefProc>(gRelease)) f(object);
}

BrisolaFunction InterfaceRoutine(BrisolaObject object, const char* interfaceName, const char* methodName) {
  if (!object) return nullptr;
  auto f = Get<BrisolaInterfaceRoutineProc>(gInterfaceRoutine);
  return f ? f(object, interfaceName, methodName) : nullptr;
}

BrisolaObject NewPicture(int32_t width, int32_t height, int32_t depth) {
  auto f = Get<BrisolaNewPictureProc>(gNewPicture);
  return f ? f(width, height, depth) : nullptr;
}

// Gives null rather than falling back to NewPicture, which leaves that choice to the caller.
BrisolaObject NewUnfilledPicture(int32_t width, int32_t height, int32_t depth) {
  auto f = Get<BrisolaNewPictureProc>(gNewUnfilledPicture);
  return f ? f(width, height, depth) : nullptr;
}

bool LockPixels(BrisolaObject picture, bool forWriting, BrisolaPixels* pixels) {
  if (!picture) return false;
  auto f = Get<BrisolaLockPixelsProc>(gLock);
  // On false, whether from a missing service or a refusal by the host, no lock is held and no
  // unlock is due.
  return f && f(picture, forWriting ? 1 : 0, pixels) != 0;
}

void UnlockPixels(BrisolaObject picture) {
  if (!picture) return;
  if (auto f = Get<BrisolaUnlockPixelsProc>(gUnlock)) f(picture);
}

BrisolaObject PictureGraphics(BrisolaObject picture) {
  if (!picture) return nullptr;
  auto f = Get<BrisolaPictureGraphicsProc>(gGraphics);
  return f ? f(picture) : nullptr;
}

void SetCurrentGraphics(BrisolaObject graphics) {
  // A null graphics is passed on to the host, not filtered out here.
  if (auto f = Get<BrisolaSetCurrentGraphicsProc>(gSetCurrent)) f(graphics);
}

void DrawPicture(BrisolaObject picture, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (auto f = Get<BrisolaDrawPictureProc>(gDraw)) f(picture, left, top, right, bottom);
}

BrisolaObject GetPictureMask(BrisolaObject picture, bool create) {
  if (!picture) return nullptr;
  auto f = Get<BrisolaGetMaskProc>(gGetMask);
  return f ? f(picture, create ? 1 : 0) : nullptr;
}

void SetPictureMask(BrisolaObject picture, BrisolaObject mask) {
  // Only the picture is checked: a null mask is a valid request that removes the picture's mask.
  if (!picture) return;
  if (auto f = Get<BrisolaSetMaskProc>(gSetMask)) f(picture, mask);
}

void RunTasks(int32_t count, bool callerHelps, BrisolaTaskProc task, void* context) {
  if (auto f = Get<BrisolaRunTasksProc>(gRunTasks)) {
    f(count, callerHelps ? 1 : 0, task, context);
    return;
  }
  // With a count of 3 this runs tasks 0, 1 and 2 in that order, and with 0 or less none.
  // callerHelps has no effect here, and a task that waits for a later one would never finish.
  for (int32_t i = 0; i < count; ++i) task(context, i);
}

}  // namespace pluginservices
