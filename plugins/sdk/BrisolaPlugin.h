/* The plug-in host's C interface: what a picture-effect plug-in may call and
 * what it hands the host. Plain C, free of Qt, shared by the host (platform/)
 * and the plug-ins (plugins/).
 *
 * A plug-in exports exactly one symbol, BrisolaPluginMain. The host calls it
 * once after loading the library and hands it a name resolver; the plug-in
 * looks up every host service by name through that resolver (names below),
 * declares the interface version it speaks and registers its classes and
 * global methods.
 *
 * Objects. Every object, picture, point and graphics context is a reference-
 * counted host object (BrisolaObject). A handle received as an argument is
 * borrowed; a handle a service returns (a mask, a graphics context, a new
 * picture) belongs to the receiver until it releases it or returns it.
 * An object of a registered class keeps, from BRISOLA_OBJECT_DATA_OFFSET on,
 * the instance data of its root class, followed directly (no padding) by the
 * data of each subclass in turn. The host writes the offset of a class's
 * own data into the class record when it registers the class. Instance-data
 * sizes are multiples of 8. A Point keeps its X and Y (two int32_t, X first)
 * at BRISOLA_OBJECT_DATA_OFFSET. */
#ifndef BRISOLA_PLUGIN_H
#define BRISOLA_PLUGIN_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define BRISOLA_PLUGIN_INTERFACE_VERSION 9
#define BRISOLA_OBJECT_DATA_OFFSET 24
#define BRISOLA_PLUGIN_MAIN "BrisolaPluginMain"

typedef struct BrisolaObjectStruct* BrisolaObject;
/* A generic function address; cast to the real signature before calling. */
typedef void (*BrisolaFunction)(void);
typedef BrisolaFunction (*BrisolaResolver)(const char* serviceName);
typedef void (*BrisolaPluginMainProc)(BrisolaResolver resolver);

/* A picture's pixels while locked. Pixels are rows of `depth` bits, `stride`
 * bytes apart (a row may end in padding). Inside a pixel the red, green and
 * blue bytes lie at the given offsets; any other byte of a pixel (the unused
 * or alpha byte of a 32-bit pixel) belongs to the host and is never written
 * by a plug-in. */
typedef struct BrisolaPixels {
  uint8_t* base;
  int32_t width;
  int32_t height;
  int32_t depth; /* bits per pixel */
  int32_t stride;
  int32_t redOffset;
  int32_t greenOffset;
  int32_t blueOffset;
} BrisolaPixels;

/* Property access: either a field of the class's instance data at
 * fieldOffset (read and, unless readOnly, written by the host directly), or
 * a getter and optionally a setter (fieldOffset -1). Types: "Integer"
 * (int32_t), "Double" (double), "Boolean" (uint8_t, 0 or 1), and object
 * types ("Picture", "Point", interface names) held as BrisolaObject; the
 * host retains a stored object and releases the one it replaces.
 * Getter: T (*)(BrisolaObject self), object getters return a retained
 * handle. Setter: void (*)(BrisolaObject self, T value). */
typedef struct BrisolaPropertyRecord {
  const char* name;
  const char* type;
  int32_t fieldOffset;
  int32_t readOnly;
  BrisolaFunction getter;
  BrisolaFunction setter;
} BrisolaPropertyRecord;

/* A method: its function (first argument the object itself, then the
 * arguments of the declaration in order: Picture, Point and objects as
 * BrisolaObject, Integer as int32_t, Double as double, Boolean as uint8_t;
 * a Picture result is a new reference owned by the caller), the exact
 * declaration text under which callers find it, and flags. A global method
 * has no object argument. */
typedef struct BrisolaMethodRecord {
  BrisolaFunction function;
  const char* declaration;
  uint32_t flags;
} BrisolaMethodRecord;

typedef struct BrisolaClassRecord {
  int32_t version; /* BRISOLA_PLUGIN_INTERFACE_VERSION */
  const char* name;
  const char* superName;                   /* NULL for a root class */
  int32_t dataSize;                        /* bytes of this class's own instance data */
  int32_t dataOffset;                      /* written by the host on registration */
  void (*constructor)(BrisolaObject self); /* may be NULL */
  void (*destructor)(BrisolaObject self);  /* may be NULL */
  const BrisolaPropertyRecord* properties;
  int32_t propertyCount;
  const BrisolaMethodRecord* methods;
  int32_t methodCount;
  const char* interfaces; /* comma-separated names, "" for none */
} BrisolaClassRecord;

/* Host services, by resolver name and signature. */
#define BRISOLA_SERVICE_DECLARE_VERSION "DeclarePluginInterfaceVersion"
typedef void (*BrisolaDeclareVersionProc)(int32_t version);
#define BRISOLA_SERVICE_HOST_VERSION "HostVersion"
typedef double (*BrisolaHostVersionProc)(void);
#define BRISOLA_SERVICE_REGISTER_CLASS "RegisterClass"
typedef void (*BrisolaRegisterClassProc)(BrisolaClassRecord* record);
#define BRISOLA_SERVICE_REGISTER_GLOBAL "RegisterGlobalMethod"
typedef void (*BrisolaRegisterGlobalProc)(const BrisolaMethodRecord* record);
#define BRISOLA_SERVICE_RETAIN "RetainObject"
#define BRISOLA_SERVICE_RELEASE "ReleaseObject"
typedef void (*BrisolaRefProc)(BrisolaObject object); /* NULL is ignored */
/* The routine implementing interface.method for an object, or NULL. */
#define BRISOLA_SERVICE_INTERFACE_ROUTINE "ObjectInterfaceRoutine"
typedef BrisolaFunction (*BrisolaInterfaceRoutineProc)(BrisolaObject object, const char* interfaceName,
                                                       const char* methodName);
/* "OnProgress" of "IProgressHandler". */
typedef void (*BrisolaProgressProc)(BrisolaObject handler, int32_t done, int32_t total);
/* A new picture (white, 24 or 32 bits) or NULL. */
#define BRISOLA_SERVICE_NEW_PICTURE "NewPicture"
typedef BrisolaObject (*BrisolaNewPictureProc)(int32_t width, int32_t height, int32_t depth);
/* A new picture like NewPicture's, or NULL, whose pixel bytes are not set
 * yet: the receiver sets every byte of every row (stride bytes, padding
 * included) to 0xFF, which makes it exactly the white picture NewPicture
 * gives, before it reads a byte of it or hands the picture to anyone. It
 * lets an effect whiten each row where it is about to write it anyway. */
#define BRISOLA_SERVICE_NEW_UNFILLED_PICTURE "NewUnfilledPicture"
/* Locks a picture's pixels; returns 1 and fills `pixels`, or 0. A lock for
 * reading never copies the pixels; a lock for writing makes them the
 * picture's own first. Every successful lock is paired with one unlock. */
#define BRISOLA_SERVICE_LOCK_PIXELS "LockPicturePixels"
typedef int32_t (*BrisolaLockPixelsProc)(BrisolaObject picture, int32_t forWriting, BrisolaPixels* pixels);
#define BRISOLA_SERVICE_UNLOCK_PIXELS "UnlockPicturePixels"
typedef void (*BrisolaUnlockPixelsProc)(BrisolaObject picture);
/* A picture's graphics context (retained; release it when done), making a
 * context current on the calling thread, and drawing a picture, without
 * its transparency, into a rectangle of the current context. */
#define BRISOLA_SERVICE_PICTURE_GRAPHICS "PictureGraphics"
typedef BrisolaObject (*BrisolaPictureGraphicsProc)(BrisolaObject picture);
#define BRISOLA_SERVICE_SET_CURRENT_GRAPHICS "SetCurrentGraphics"
typedef void (*BrisolaSetCurrentGraphicsProc)(BrisolaObject graphics);
#define BRISOLA_SERVICE_DRAW_PICTURE "DrawPictureInRect"
typedef void (*BrisolaDrawPictureProc)(BrisolaObject picture, int32_t left, int32_t top, int32_t right,
                                       int32_t bottom);
/* A picture's transparency mask (retained) or NULL; with `create` a missing
 * mask is made (fully opaque). Setting makes `mask` the picture's own mask
 * (shared, not copied); NULL removes it. */
#define BRISOLA_SERVICE_GET_MASK "GetPictureMask"
typedef BrisolaObject (*BrisolaGetMaskProc)(BrisolaObject picture, int32_t create);
#define BRISOLA_SERVICE_SET_MASK "SetPictureMask"
typedef void (*BrisolaSetMaskProc)(BrisolaObject picture, BrisolaObject mask);
/* Runs task(context, i) once for every i from 0 to count - 1 on the host's
 * row workers, threads it keeps parked between calls, and returns when all
 * have run. With `callerHelps` 0 each task has a thread of its own (a task
 * for which the host has none runs on the calling thread) while the calling
 * thread waits; with 1 the calling thread is one of the count threads and
 * each task goes to whichever of them is free first. A task must not
 * return by an exception. */
#define BRISOLA_SERVICE_RUN_TASKS "RunTasks"
typedef void (*BrisolaTaskProc)(void* context, int32_t index);
typedef void (*BrisolaRunTasksProc)(int32_t count, int32_t callerHelps, BrisolaTaskProc task, void* context);

#ifdef __cplusplus
}
#endif

#endif
