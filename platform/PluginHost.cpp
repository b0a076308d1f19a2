/*
 * Loads plug-in libraries, keeps the classes and global methods they register, and lends them the
 * host's services. load calls a library's main entry with a resolver; the plug-in looks up
 * services there by name and registers its records, which find the loading host through a
 * thread-local pointer that is set just for that call. Objects passed across the boundary are
 * reference-counted blocks with a common header, whose kind says how to destroy them. newObject
 * builds an instance from a registered class, and the property functions then reach its fields
 * directly or through the plug-in's getters and setters.
 */
#include "platform/PluginHost.h"

#include <dlfcn.h>

#include <QFileInfo>
#include <QPainter>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "platform/Log.h"
#include "platform/PixelBufferPool.h"
#include "platform/RowWorkers.h"

// Every host object starts with this header; an object's data follows it at
// BRISOLA_OBJECT_DATA_OFFSET.
struct BrisolaObjectStruct {
  // Starts at 1, the creator's own reference; the release that brings it to 0 destroys the object.
  std::atomic<int64_t> refs;
  // Points to an ObjectKind. Its address doubles as a type tag: pictureOf and setCurrentGraphics
  // compare it before they cast the payload.
  const void* kind;
  // Host-side data owned by the object and deleted by its kind's destroy. Null for points and
  // class instances, which keep their data in the block itself.
  void* payload;
};
// Data addresses are computed from the constant, not from the struct, so a header grown past it
// would overlap the first data field.
static_assert(sizeof(BrisolaObjectStruct) == BRISOLA_OBJECT_DATA_OFFSET, "object data offset");

namespace platform {

namespace {

// What a host object is: how it is destroyed and which interface routines
// it offers.
struct ObjectKind {
  // Called by the release that drops the last reference; has to free the payload and the block.
  void (*destroy)(BrisolaObject object);
  BrisolaFunction (*routine)(BrisolaObject object, const char* interfaceName, const char* methodName);
  // Null for the built-in kinds. For a registered class it is where the walks up the superclass
  // chain begin.
  const PluginHost::Class* cls;
};

char* dataOf(BrisolaObject object) { return reinterpret_cast<char*>(object) + BRISOLA_OBJECT_DATA_OFFSET; }

// Header and data share one zeroed block, so an instance's fields read as 0 or null until a
// constructor sets them. setObject counts on this when it releases a field's previous value.
BrisolaObject allocate(size_t dataSize, const ObjectKind* kind, void* payload) {
  void* memory = std::calloc(1, BRISOLA_OBJECT_DATA_OFFSET + dataSize);
  if (!memory) return nullptr;
  auto* object = new (memory) BrisolaObjectStruct{};
  // Relaxed order is enough, as no other thread can know the object yet.
  object->refs.store(1, std::memory_order_relaxed);
  object->kind = kind;
  object->payload = payload;
  return object;
}

// The header was built by placement new in calloc memory, hence the explicit destructor call and
// free instead of delete.
void freeObject(BrisolaObject object) {
  object->~BrisolaObjectStruct();
  std::free(object);
}

const ObjectKind* kindOf(BrisolaObject object) { return static_cast<const ObjectKind*>(object->kind); }

// Stands in for kinds without interfaces, so that interfaceRoutine can call a kind's routine
// without testing it for null.
BrisolaFunction noRoutine(BrisolaObject, const char*, const char*) { return nullptr; }

// ---- pictures ----

struct PicturePayload {
  // A share in the picture, not a copy: the pixels outlive the object while anyone else holds the
  // picture.
  PicturePtr picture;
};

void destroyPicture(BrisolaObject object) {
  delete static_cast<PicturePayload*>(object->payload);
  freeObject(object);
}
const ObjectKind kPictureKind{&destroyPicture, &noRoutine, nullptr};

// ---- points ----

void destroyPlain(BrisolaObject object) { freeObject(object); }
const ObjectKind kPointKind{&destroyPlain, &noRoutine, nullptr};

// ---- graphics contexts ----

struct GraphicsPayload {
  PicturePtr target;
};
// The target of drawPicture on this thread. It holds no reference, which is why destroyGraphics
// clears it when the current context goes away.
thread_local BrisolaObject tCurrentGraphics = nullptr;

void destroyGraphics(BrisolaObject object) {
  if (tCurrentGraphics == object) tCurrentGraphics = nullptr;
  delete static_cast<GraphicsPayload*>(object->payload);
  freeObject(object);
}
const ObjectKind kGraphicsKind{&destroyGraphics, &noRoutine, nullptr};

// ---- progress handlers ----

using ProgressFunction = std::function<void(int32_t, int32_t)>;

void destroyProgress(BrisolaObject object) {
  delete static_cast<ProgressFunction*>(object->payload);
  freeObject(object);
}
// A handler made from an empty function is valid; its reports are dropped here.
void onProgress(BrisolaObject handler, int32_t done, int32_t total) {
  auto* f = static_cast<ProgressFunction*>(handler->payload);
  if (f && *f) (*f)(done, total);
}
// Both names must match exactly, case included. The caller has to cast the result back to the
// signature of onProgress.
BrisolaFunction progressRoutine(BrisolaObject, const char* interfaceName, const char* methodName) {
  if (std::strcmp(interfaceName, "IProgressHandler") == 0 && std::strcmp(methodName, "OnProgress") == 0)
    return reinterpret_cast<BrisolaFunction>(&onProgress);
  return nullptr;
}
const ObjectKind kProgressKind{&destroyProgress, &progressRoutine, nullptr};

// ---- objects of registered classes ----

void destroyInstance(BrisolaObject object) {
  // Runs from the object's own class up to the root, the reverse of newObject's order, so a
  // destructor still finds its superclass's data intact. References stored in object fields are
  // not released here; that falls to the destructors.
  for (const PluginHost::Class* c = kindOf(object)->cls; c; c = c->super)
    if (c->destructor) c->destructor(object);
  freeObject(object);
}

// The plug-ins being loaded on this thread register into this host.
thread_local PluginHost* tLoading = nullptr;

// Guards gPictureFactory.
std::mutex gFactoryMutex;
// When set, it makes the pictures newPicture returns, in place of newWhitePicture; called with
// width, height and depth.
std::function<PicturePtr(int32_t, int32_t, int32_t)> gPictureFactory;

// Byte layouts of the picture formats whose red, green and blue bytes can
// be addressed. Other formats report their depth but no usable layout.
bool layoutOf(const QImage& image, int* depth, int* r, int* g, int* b) {
  // These formats are 0xAARRGGBB words, so their byte order follows the machine: blue comes first
  // on a little-endian one, alpha first and red second on a big-endian one.
  const bool little = QSysInfo::ByteOrder == QSysInfo::LittleEndian;
  switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
      *depth = 32;
      *r = little ? 2 : 1;
      *g = little ? 1 : 2;
      *b = little ? 0 : 3;
      return true;
    // Defined by the order of bytes in memory, so the offsets hold on every machine.
    case QImage::Format_RGBX8888:
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBA8888_Premultiplied:
      *depth = 32;
      *r = 0;
      *g = 1;
      *b = 2;
      return true;
    case QImage::Format_RGB888:
      *depth = 24;
      *r = 0;
      *g = 1;
      *b = 2;
      return true;
    case QImage::Format_BGR888:
      *depth = 24;
      *r = 2;
      *g = 1;
      *b = 0;
      return true;
    // May still report 24 or 32 bits, as RGB30 does with 32; lockPixels then sets the depth to 0.
    default:
      *depth = image.depth();
      *r = *g = *b = 0;
      return false;
  }
}

// Whatever is not 24 becomes RGB32; the picture services let just 24 and 32 through to here.
QImage::Format formatOfDepth(int32_t depth) {
  return depth == 24 ? QImage::Format_RGB888 : QImage::Format_RGB32;
}

// A new white picture. A large one is whitened by the row workers: the fill
// would otherwise be the one serial step of an effect that spreads its rows
// over the cores.
PicturePtr newWhitePicture(int32_t width, int32_t height, int32_t depth) {
  // Also null for a width or height of 0, which uninitializedImage refuses.
  QImage image = uninitializedImage(width, height, formatOfDepth(depth));
  if (image.isNull()) return nullptr;
  // Taken once before the rows are shared out: bits() may detach the image, which must not happen
  // on several threads at once.
  uchar* bits = image.bits();
  const size_t stride = static_cast<size_t>(image.bytesPerLine());
  // At least half a megabyte for each thread; a picture under 4 MB on the
  // calling thread alone.
  constexpr size_t kParallelFrom = size_t{4} << 20;
  // A 4000 x 3000 picture at 32 bits has a stride of 16000 and 48,000,000 bytes, so a piece has at
  // least 524288 / 16000 = 32 rows. At 1000 x 1000 its 4,000,000 bytes stay under the limit of
  // 4,194,304 and the minimum is all 1000 rows. The lower bound of 1 serves rows longer than half
  // a megabyte, where the division gives 0.
  const int minRows = static_cast<size_t>(image.sizeInBytes()) < kParallelFrom
                          ? image.height()
                          : static_cast<int>(std::max<size_t>(1, (kParallelFrom / 8) / stride));
  // White is every byte 0xff in both formats (the unused byte and the row
  // padding included).
  parallelFor(
      image.height(),
      [&](int begin, int end) {
        std::memset(bits + static_cast<size_t>(begin) * stride, 0xff,
                    static_cast<size_t>(end - begin) * stride);
      },
      minRows);
  return std::make_shared<Picture>(std::move(image));
}

}  // namespace

// ---- the services handed to plug-ins ----

struct HostServices {
  // Outside a plug-in's main entry, or on another thread than the loading one, there is no host to
  // register with, and this call and the two register calls do nothing.
  static void declareVersion(int32_t version) {
    if (tLoading) tLoading->declaredVersions_.push_back(version);
  }
  static double hostVersion() { return tLoading ? tLoading->version_ : 0.0; }
  static void registerClass(BrisolaClassRecord* record) {
    if (tLoading && record) tLoading->registerClass(record);
  }
  static void registerGlobal(const BrisolaMethodRecord* record) {
    if (tLoading && record) tLoading->registerGlobal(record);
  }
  // Relaxed order is enough: the caller already holds a reference, so the count cannot reach 0
  // meanwhile.
  static void retain(BrisolaObject object) {
    if (object) object->refs.fetch_add(1, std::memory_order_relaxed);
  }
  static void release(BrisolaObject object) {
    if (!object) return;
    // fetch_sub returns the count before the subtraction, so 1 means this was the last reference.
    // The acquire-release order makes other threads' earlier writes to the object visible before
    // it is destroyed.
    if (object->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) kindOf(object)->destroy(object);
  }
  static BrisolaFunction interfaceRoutine(BrisolaObject object, const char* interfaceName,
                                          const char* methodName) {
    if (!object || !interfaceName || !methodName) return nullptr;
    return kindOf(object)->routine(object, interfaceName, methodName);
  }
  static BrisolaObject newPicture(int32_t width, int32_t height, int32_t depth) {
    if (width < 0 || height < 0 || (depth != 24 && depth != 32)) return nullptr;
    std::function<PicturePtr(int32_t, int32_t, int32_t)> factory;
    {
      std::lock_guard<std::mutex> lock(gFactoryMutex);
      // Copied so that the factory runs with the mutex free; it may then ask for a picture or
      // replace the factory itself without a deadlock.
      factory = gPictureFactory;
    }
    PicturePtr picture = factory ? factory(width, height, depth) : newWhitePicture(width, height, depth);
    if (!picture || picture->isNull()) return nullptr;
    // The object's single reference passes to the plug-in, which has to give it back through the
    // release service.
    return PluginHost::wrapPicture(picture).release();
  }
  // The same picture with its bytes not yet set: the receiver makes it
  // white (every byte 0xff) row by row, where it is about to write anyway.
  static BrisolaObject newUnfilledPicture(int32_t width, int32_t height, int32_t depth) {
    if (width < 0 || height < 0 || (depth != 24 && depth != 32)) return nullptr;
    {
      // A picture factory (tests) decides what every new picture holds.
      std::lock_guard<std::mutex> lock(gFactoryMutex);
      // Null sends the caller to newPicture, which does consult the factory.
      if (gPictureFactory) return nullptr;
    }
    // A large picture's buffer can come from the pool and still hold an earlier picture's pixels,
    // so a row the receiver leaves out shows old content, not black.
    QImage image = uninitializedImage(width, height, formatOfDepth(depth));
    if (image.isNull()) return nullptr;
    return PluginHost::wrapPicture(std::make_shared<Picture>(std::move(image))).release();
  }
  static void runRowTasks(int32_t count, int32_t callerHelps, void (*task)(void* context, int32_t index),
                          void* context) {
    runTasks(count, count, task, context, callerHelps ? RowCaller::Helps : RowCaller::Waits);
  }
  // Describes the picture's own bytes to the plug-in. No lock is taken and no reference kept: the
  // caller has to hold the object for as long as it uses the address. For an object that is no
  // picture, or an empty one, it returns 0 and leaves *pixels untouched.
  static int32_t lockPixels(BrisolaObject object, int32_t forWriting, BrisolaPixels* pixels) {
    PicturePtr picture = PluginHost::pictureOf(object);
    if (!picture || !pixels || picture->isNull()) return 0;
    QImage& image = picture->image();
    int depth = 0, r = 0, g = 0, b = 0;
    const bool addressable = layoutOf(image, &depth, &r, &g, &b);
    // A 24- or 32-bit picture whose channels cannot be addressed must not
    // pass for a usable one.
    if (!addressable && (depth == 24 || depth == 32)) depth = 0;
    // bits() first detaches the image from any QImage sharing its data, so writes do not show up
    // in those copies. constBits() saves that copy, which is why an address locked for reading
    // must not be written through.
    pixels->base = forWriting ? image.bits() : const_cast<uint8_t*>(image.constBits());
    pixels->width = image.width();
    pixels->height = image.height();
    pixels->depth = depth;
    pixels->stride = static_cast<int32_t>(image.bytesPerLine());
    pixels->redOffset = r;
    pixels->greenOffset = g;
    pixels->blueOffset = b;
    return pixels->base ? 1 : 0;
  }
  // Nothing to undo: lockPixels hands out the picture's own memory, so writes are in the picture
  // at once.
  static void unlockPixels(BrisolaObject) {}
  static BrisolaObject pictureGraphics(BrisolaObject object) {
    PicturePtr picture = PluginHost::pictureOf(object);
    if (!picture) return nullptr;
    // The context takes its own share in the picture, so it can still be drawn on after the
    // plug-in releases the picture object.
    return allocate(0, &kGraphicsKind, new GraphicsPayload{picture});
  }
  static void setCurrentGraphics(BrisolaObject graphics) {
    // Null or an object of another kind clears the target. The check lets drawPicture cast the
    // payload unasked.
    tCurrentGraphics = graphics && kindOf(graphics) == &kGraphicsKind ? graphics : nullptr;
  }
  // Right and bottom are exclusive: 10, 10, 110, 60 is a rectangle of 100 x 50, to which the
  // source is scaled. Without a current context on this thread nothing is drawn.
  static void drawPicture(BrisolaObject object, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    PicturePtr source = PluginHost::pictureOf(object);
    if (!source || !tCurrentGraphics) return;
    auto* target = static_cast<GraphicsPayload*>(tCurrentGraphics->payload);
    QPainter painter(&target->target->image());
    // Source mode replaces the target's pixels instead of blending by alpha.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QRect(left, top, right - left, bottom - top), source->image());
  }
  // With create 0, a picture without a mask yields null. A mask comes wrapped in a new object on
  // each call, and the caller has to release it.
  static BrisolaObject getMask(BrisolaObject object, int32_t create) {
    PicturePtr picture = PluginHost::pictureOf(object);
    if (!picture) return nullptr;
    PicturePtr mask = create ? picture->ensureMask() : picture->mask();
    return mask ? PluginHost::wrapPicture(mask).release() : nullptr;
  }
  static void setMask(BrisolaObject object, BrisolaObject mask) {
    PicturePtr picture = PluginHost::pictureOf(object);
    // A mask object that is no picture is passed on as null, the same as no mask.
    if (picture) picture->setMask(PluginHost::pictureOf(mask));
  }

  // Plug-ins are handed this one function and reach all services through it. An unknown name gives
  // null, so a plug-in can test for a service before it uses it.
  static BrisolaFunction resolve(const char* name) {
    if (!name) return nullptr;
    struct Entry {
      const char* name;
      BrisolaFunction function;
    };
// Casts the services to one common function type to fit the table; the plug-in has to cast each
// back to its real signature before calling it.
#define ENTRY(n, f) \
  Entry { n, reinterpret_cast<BrisolaFunction>(&f) }
    static const Entry kEntries[] = {
        ENTRY(BRISOLA_SERVICE_DECLARE_VERSION, declareVersion),
        ENTRY(BRISOLA_SERVICE_HOST_VERSION, hostVersion),
        ENTRY(BRISOLA_SERVICE_REGISTER_CLASS, registerClass),
        ENTRY(BRISOLA_SERVICE_REGISTER_GLOBAL, registerGlobal),
        ENTRY(BRISOLA_SERVICE_RETAIN, retain),
        ENTRY(BRISOLA_SERVICE_RELEASE, release),
        ENTRY(BRISOLA_SERVICE_INTERFACE_ROUTINE, interfaceRoutine),
        ENTRY(BRISOLA_SERVICE_NEW_PICTURE, newPicture),
        ENTRY(BRISOLA_SERVICE_NEW_UNFILLED_PICTURE, newUnfilledPicture),
        ENTRY(BRISOLA_SERVICE_LOCK_PIXELS, lockPixels),
        ENTRY(BRISOLA_SERVICE_UNLOCK_PIXELS, unlockPixels),
        ENTRY(BRISOLA_SERVICE_PICTURE_GRAPHICS, pictureGraphics),
        ENTRY(BRISOLA_SERVICE_SET_CURRENT_GRAPHICS, setCurrentGraphics),
        ENTRY(BRISOLA_SERVICE_DRAW_PICTURE, drawPicture),
        ENTRY(BRISOLA_SERVICE_GET_MASK, getMask),
        ENTRY(BRISOLA_SERVICE_SET_MASK, setMask),
        ENTRY(BRISOLA_SERVICE_RUN_TASKS, runRowTasks),
    };
#undef ENTRY
    for (const Entry& e : kEntries)
      if (std::strcmp(e.name, name) == 0) return e.function;
    return nullptr;
  }
};

// ---- HostRef ----

HostRef HostRef::adopt(BrisolaObject object) { return HostRef(object); }
// Adds a reference of its own, for an object that someone else goes on holding.
HostRef HostRef::retain(BrisolaObject object) {
  HostServices::retain(object);
  return HostRef(object);
}
HostRef::~HostRef() { HostServices::release(object_); }
HostRef& HostRef::operator=(HostRef&& other) noexcept {
  // Without this test a self-assignment would release the object and then keep the pointer to it.
  if (this != &other) {
    HostServices::release(object_);
    object_ = other.release();
  }
  return *this;
}
// Gives the reference away without lowering the count; the destructor then finds null, which the
// release service ignores.
BrisolaObject HostRef::release() {
  BrisolaObject o = object_;
  object_ = nullptr;
  return o;
}

// ---- PluginHost ----

PluginHost::PluginHost(double hostVersion) : version_(hostVersion) {}

// Libraries stay loaded: objects and functions they made may outlive the
// host (the program's host lives for the whole run anyway).
PluginHost::~PluginHost() {
  // Held as an untyped pointer, since ObjectKind is private to this source file, so it has to be
  // cast back to be deleted.
  for (auto& c : classes_) delete static_cast<ObjectKind*>(c->kind);
}

PluginHost& PluginHost::program() {
  // Left undestroyed on purpose of lifetime: objects released during exit still find their classes
  // and kinds.
  static PluginHost* host = new PluginHost();
  return *host;
}

BrisolaResolver PluginHost::resolver() { return &HostServices::resolve; }

bool PluginHost::load(const QString& absolutePath) {
  // dlopen searches the system's library directories for a name without a slash; an absolute path
  // names exactly one file.
  if (!QFileInfo(absolutePath).isAbsolute()) {
    log(QStringLiteral("Plug-in not loaded, its path is not absolute: %1").arg(absolutePath));
    return false;
  }
  const QByteArray path = QFile::encodeName(absolutePath);
  // RTLD_NOW makes a missing symbol fail here, not in the middle of a later call. RTLD_LOCAL keeps
  // a plug-in's symbols out of other libraries' lookups, which matters as plug-ins export their
  // main entry under the same name.
  void* library = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* why = dlerror();
    log(QStringLiteral("Plug-in %1 could not be loaded: %2")
            .arg(absolutePath, QString::fromLocal8Bit(why ? why : "")));
    return false;
  }
  auto entry = reinterpret_cast<BrisolaPluginMainProc>(dlsym(library, BRISOLA_PLUGIN_MAIN));
  if (!entry) {
    log(QStringLiteral("Plug-in %1 has no main entry").arg(absolutePath));
    // Nothing from the library has been registered at this point, so it can be closed; past here
    // it stays loaded.
    dlclose(library);
    return false;
  }
  libraries_.push_back(library);
  // Put back afterwards, so that a load started from within another plug-in's main entry returns
  // registration to the outer host.
  PluginHost* previous = tLoading;
  tLoading = this;
  loadingPath_ = absolutePath;
  entry(&HostServices::resolve);
  loadingPath_.clear();
  tLoading = previous;
  // True says that the main entry ran. Classes it tried to register may still have been refused,
  // which shows just in the log.
  return true;
}

// Checks the plug-in's record and copies it into a Class. The class joins classes_ as the last
// step, so a refusal on the way leaves nothing behind. Names are copied; the function pointers
// stay valid because the library stays loaded.
void PluginHost::registerClass(BrisolaClassRecord* record) {
  const QByteArray name = record->name ? QByteArray(record->name) : QByteArray();
  auto refuse = [&](const QString& why) {
    log(QStringLiteral("Plug-in class %1 of %2 refused: %3").arg(QString::fromUtf8(name), loadingPath_, why));
  };
  if (name.isEmpty()) return refuse(QStringLiteral("it has no name"));
  if (record->version != BRISOLA_PLUGIN_INTERFACE_VERSION)
    return refuse(QStringLiteral("interface version %1 is not supported").arg(record->version));
  if (findClass(name)) return refuse(QStringLiteral("a class of that name is already registered"));
  // A subclass's data starts right where this class's ends, so multiples of 8 keep it aligned for
  // doubles and pointers.
  if (record->dataSize < 0 || record->dataSize % 8 != 0)
    return refuse(QStringLiteral("its instance data size is not a multiple of 8"));
  const Class* super = nullptr;
  // The superclass has to be registered first, by this plug-in or an earlier one. That order also
  // rules out cycles, so every walk along super ends.
  if (record->superName) {
    super = findClass(QByteArray(record->superName));
    if (!super)
      return refuse(QStringLiteral("its superclass %1 is unknown").arg(QString::fromUtf8(record->superName)));
  }
  auto cls = std::make_unique<Class>();
  cls->name = name;
  cls->superName = record->superName ? QByteArray(record->superName) : QByteArray();
  cls->interfaces = record->interfaces ? QByteArray(record->interfaces) : QByteArray();
  // Stays valid as classes_ grows, since the vector holds pointers to the classes and not the
  // classes themselves.
  cls->super = super;
  // Counted from the start of the object. With the 24-byte header of a 64-bit machine, a root
  // class with 16 bytes of data begins at 24 and its subclass at 24 + 16 = 40.
  cls->dataOffset = super ? super->dataOffset + super->dataSize : BRISOLA_OBJECT_DATA_OFFSET;
  cls->dataSize = record->dataSize;
  cls->constructor = record->constructor;
  cls->destructor = record->destructor;
  for (int32_t i = 0; i < record->propertyCount && record->properties; ++i) {
    const BrisolaPropertyRecord& p = record->properties[i];
    if (!p.name || !p.type) return refuse(QStringLiteral("a property has no name or type"));
    Property prop;
    prop.name = p.name;
    prop.type = p.type;
    // Relative to this class's own data, not to the object; negative means there is no field and
    // the accessors are used.
    prop.fieldOffset = p.fieldOffset;
    // A property with neither field nor setter counts as read-only, so that fieldAddress turns
    // writes away before a null setter could be called.
    prop.readOnly = p.readOnly != 0 || (p.fieldOffset < 0 && !p.setter);
    prop.getter = p.getter;
    prop.setter = p.setter;
    // Doubles and object pointers take 8 bytes.
    const int size = prop.type == "Boolean" ? 1 : (prop.type == "Integer" ? 4 : 8);
    // With 16 bytes of data, a Double at offset 8 just fits (8 + 8 = 16), while one at 12 would
    // end at 20 and is refused. A property without a field must have a getter, which the reading
    // functions call unchecked.
    if (p.fieldOffset >= 0 ? p.fieldOffset + size > record->dataSize : !p.getter)
      return refuse(QStringLiteral("property %1 lies outside its data").arg(QString::fromUtf8(prop.name)));
    cls->properties.push_back(std::move(prop));
  }
  for (int32_t i = 0; i < record->methodCount && record->methods; ++i) {
    const BrisolaMethodRecord& m = record->methods[i];
    if (!m.function || !m.declaration)
      return refuse(QStringLiteral("a method has no function or declaration"));
    cls->methods.push_back(Method{QByteArray(m.declaration), m.flags, m.function});
  }
  // One kind per class, because an instance finds its class through its kind.
  cls->kind = new ObjectKind{&destroyInstance, &noRoutine, cls.get()};
  // Written back for the plug-in, which cannot know its data's place itself: it depends on the
  // size of the superclasses' data.
  record->dataOffset = cls->dataOffset;
  classes_.push_back(std::move(cls));
}

void PluginHost::registerGlobal(const BrisolaMethodRecord* record) {
  if (!record->function || !record->declaration) {
    log(QStringLiteral("A global method of %1 was refused: no function or declaration").arg(loadingPath_));
    return;
  }
  // A repeated declaration is kept as well, but findGlobal returns the one registered first.
  globals_.push_back(Method{QByteArray(record->declaration), record->flags, record->function});
}

const PluginHost::Class* PluginHost::findClass(const QByteArray& name) const {
  for (const auto& c : classes_)
    if (c->name == name) return c.get();
  return nullptr;
}

// Compares the whole declaration text, spaces and case included. The search starts at the class
// itself, so its method hides a superclass's with the same declaration.
BrisolaFunction PluginHost::findMethod(const QByteArray& className, const QByteArray& declaration) const {
  for (const Class* c = findClass(className); c; c = c->super)
    for (const Method& m : c->methods)
      if (m.declaration == declaration) return m.function;
  return nullptr;
}

BrisolaFunction PluginHost::findGlobal(const QByteArray& declaration) const {
  for (const Method& m : globals_)
    if (m.declaration == declaration) return m.function;
  return nullptr;
}

HostRef PluginHost::newObject(const QByteArray& className) const {
  const Class* cls = findClass(className);
  if (!cls) return {};
  // dataOffset includes the header, which allocate adds again, so it is taken off. For data of 8
  // bytes at offset 40 this asks for 40 - 24 + 8 = 24 bytes, a block of 48 in all.
  BrisolaObject object =
      allocate(static_cast<size_t>(cls->dataOffset - BRISOLA_OBJECT_DATA_OFFSET + cls->dataSize),
               static_cast<const ObjectKind*>(cls->kind), nullptr);
  if (!object) return {};
  // Collected from the class upwards and walked backwards, so the root's constructor runs first
  // and a subclass's finds its superclass's data set up.
  std::vector<const Class*> chain;
  for (const Class* c = cls; c; c = c->super) chain.push_back(c);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    if ((*it)->constructor) (*it)->constructor(object);
  return HostRef::adopt(object);
}

// Null for pictures, points and the other built-in objects too, which have no registered class.
const PluginHost::Class* PluginHost::classOf(BrisolaObject object) {
  return object ? kindOf(object)->cls : nullptr;
}

// The part of the instance that belongs to cls. The caller must pass the object's own class or one
// of its superclasses; this is not checked.
void* PluginHost::instanceData(BrisolaObject object, const Class* cls) {
  return object && cls ? reinterpret_cast<char*>(object) + cls->dataOffset : nullptr;
}

// Also reports the declaring class, as a field's offset counts from that class's data. *owner is
// left alone when nothing is found.
const PluginHost::Property* PluginHost::findProperty(BrisolaObject object, const QByteArray& name,
                                                     const Class** owner) const {
  for (const Class* c = classOf(object); c; c = c->super)
    for (const Property& p : c->properties)
      if (p.name == name) {
        *owner = c;
        return &p;
      }
  return nullptr;
}

// Has three outcomes. A null *property means refused: unknown name, wrong type, or a write to a
// read-only property. With *property set, an address is the field itself, and a null address tells
// the caller to use the getter or setter.
void* PluginHost::fieldAddress(BrisolaObject object, const QByteArray& name, const char* type,
                               bool forWriting, const Property** property) const {
  const Class* owner = nullptr;
  const Property* p = findProperty(object, name, &owner);
  *property = p;
  if (!p) return nullptr;
  const bool objectType = std::strcmp(type, "Object") == 0;
  const bool scalar = p->type == "Integer" || p->type == "Double" || p->type == "Boolean";
  // A request for Object accepts any type name but the three scalar ones; other requests must
  // match the declared type exactly.
  if (objectType ? scalar : p->type != type) {
    *property = nullptr;
    return nullptr;
  }
  if (forWriting && p->readOnly) {
    *property = nullptr;
    return nullptr;
  }
  return p->fieldOffset >= 0 ? reinterpret_cast<char*>(object) + owner->dataOffset + p->fieldOffset : nullptr;
}

// False means that nothing was written. The setter can be called untested, since fieldAddress
// refuses to write a property that has neither field nor setter.
bool PluginHost::setInteger(BrisolaObject object, const QByteArray& name, int32_t value) const {
  const Property* p = nullptr;
  void* field = fieldAddress(object, name, "Integer", true, &p);
  if (!p) return false;
  if (field)
    std::memcpy(field, &value, sizeof value);
  else
    reinterpret_cast<void (*)(BrisolaObject, int32_t)>(p->setter)(object, value);
  return true;
}

// An empty result means no readable Integer of that name, which keeps it apart from a stored 0.
std::optional<int32_t> PluginHost::integer(BrisolaObject object, const QByteArray& name) const {
  const Property* p = nullptr;
  void* field = fieldAddress(object, name, "Integer", false, &p);
  if (!p) return std::nullopt;
  int32_t value = 0;
  // Copied bytewise, as registration checks that a field lies inside the data but not that its
  // offset is aligned.
  if (field)
    std::memcpy(&value, field, sizeof value);
  else
    value = reinterpret_cast<int32_t (*)(BrisolaObject)>(p->getter)(object);
  return value;
}

bool PluginHost::setDouble(BrisolaObject object, const QByteArray& name, double value) const {
  const Property* p = nullptr;
  void* field = fieldAddress(object, name, "Double", true, &p);
  if (!p) return false;
  if (field)
    std::memcpy(field, &value, sizeof value);
  else
    reinterpret_cast<void (*)(BrisolaObject, double)>(p->setter)(object, value);
  return true;
}

std::optional<double> PluginHost::real(BrisolaObject object, const QByteArray& name) const {
  const Property* p = nullptr;
  void* field = fieldAddress(object, name, "Double", false, &p);
  if (!p) return std::nullopt;
  double value = 0;
  if (field)
    std::memcpy(&value, field, sizeof value);
  else
    value = reinterpret_cast<double (*)(BrisolaObject)>(p->getter)(object);
  return value;
}

bool PluginHost::setBoolean(BrisolaObject object, const QByteArray& name, bool value) const {
  const Property* p = nullptr;
  void* field = fieldAddress(object, name, "Boolean", true, &p);
  if (!p) return false;
  // A Boolean crosses the boundary as one byte, 0 or 1, and not as a C++ bool.
  const uint8_t v = value ? 1 : 0;
  if (field)
    std::memcpy(field, &v, 1);
  else
    reinterpret_cast<void (*)(BrisolaObject, uint8_t)>(p->setter)(object, v);
  return true;
}

std::optional<bool> PluginHost::boolean(BrisolaObject object, const QByteArray& name) const {
  const Property* p = nullptr;
  void* field = fieldAddress(object, name, "Boolean", false, &p);
  if (!p) return std::nullopt;
  uint8_t v = 0;
  if (field)
    std::memcpy(&v, field, 1);
  else
    v = reinterpret_cast<uint8_t (*)(BrisolaObject)>(p->getter)(object);
  // Any nonzero byte a plug-in stores counts as true.
  return v != 0;
}

bool PluginHost::setObject(BrisolaObject object, const QByteArray& name, BrisolaObject value) const {
  const Property* p = nullptr;
  void* field = fieldAddress(object, name, "Object", true, &p);
  if (!p) return false;
  if (field) {
    BrisolaObject old = nullptr;
    std::memcpy(&old, field, sizeof old);
    // The new value is retained before the old one is released: if both are the same object and
    // the field holds its last reference, the other order would destroy it.
    HostServices::retain(value);
    std::memcpy(field, &value, sizeof value);
    // Comes last because it may run a plug-in's destructor, by which time the field already holds
    // the new value.
    HostServices::release(old);
  } else {
    reinterpret_cast<void (*)(BrisolaObject, BrisolaObject)>(p->setter)(object, value);
  }
  return true;
}

// An empty optional means no such object property; a HostRef holding null means the property
// exists but is not set.
std::optional<HostRef> PluginHost::objectProperty(BrisolaObject object, const QByteArray& name) const {
  const Property* p = nullptr;
  void* field = fieldAddress(object, name, "Object", false, &p);
  if (!p) return std::nullopt;
  if (field) {
    BrisolaObject value = nullptr;
    std::memcpy(&value, field, sizeof value);
    // The field keeps its own reference, so the caller gets an additional one.
    return HostRef::retain(value);
  }
  // A getter's result is taken as already carrying a reference for the caller, so none is added.
  return HostRef::adopt(reinterpret_cast<BrisolaObject (*)(BrisolaObject)>(p->getter)(object));
}

// Makes a new object on every call; two wraps of one picture are different objects sharing the
// same pixels.
HostRef PluginHost::wrapPicture(const PicturePtr& picture) {
  if (!picture) return {};
  return HostRef::adopt(allocate(0, &kPictureKind, new PicturePayload{picture}));
}

// The returned pointer is a share of its own and stays valid after the object is released.
PicturePtr PluginHost::pictureOf(BrisolaObject object) {
  if (!object || kindOf(object) != &kPictureKind) return nullptr;
  return static_cast<PicturePayload*>(object->payload)->picture;
}

// Uses up the caller's reference, even when the object is no picture. The result is built before
// ref is destroyed, so the object is still alive when it is read.
PicturePtr PluginHost::adoptPicture(BrisolaObject object) {
  HostRef ref = HostRef::adopt(object);
  return pictureOf(object);
}

// The data is two 32-bit integers, x at offset 0 and y at 4.
HostRef PluginHost::newPoint(int32_t x, int32_t y) {
  BrisolaObject point = allocate(2 * sizeof(int32_t), &kPointKind, nullptr);
  if (!point) return {};
  const int32_t xy[2] = {x, y};
  std::memcpy(dataOf(point), xy, sizeof xy);
  return HostRef::adopt(point);
}

// The function is called on whichever thread the plug-in reports progress from.
HostRef PluginHost::newProgressHandler(std::function<void(int32_t, int32_t)> onProgressFunction) {
  return HostRef::adopt(allocate(0, &kProgressKind, new ProgressFunction(std::move(onProgressFunction))));
}

// A momentary value: other threads may change the count before the caller looks at it.
int64_t PluginHost::referenceCount(BrisolaObject object) {
  return object ? object->refs.load(std::memory_order_relaxed) : 0;
}

// Applies to the whole process, not to one host. An empty function brings back the white pictures.
void PluginHost::setPictureFactory(std::function<PicturePtr(int32_t, int32_t, int32_t)> factory) {
  std::lock_guard<std::mutex> lock(gFactoryMutex);
  gPictureFactory = std::move(factory);
}

}  // namespace platform
