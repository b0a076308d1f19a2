#pragma once
// The plug-in host: loads the picture-effect plug-ins (shared libraries
// speaking plugins/sdk/BrisolaPlugin.h), hands each a resolver for the host
// services, keeps what they register (classes, methods, properties, global
// methods) in registration order under their exact declaration texts, and
// lets the program create objects and bind to methods by declaration.
//
// Look-ups compare declarations byte for byte: nothing is normalised, so a
// declaration with one blank more or less is a different declaration.
#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "BrisolaPlugin.h"
#include "platform/Picture.h"

namespace platform {

// An owned reference to a host object; released when it goes.
class HostRef {
 public:
  HostRef() = default;
  // Takes over a reference the caller owns.
  static HostRef adopt(BrisolaObject object);
  // Adds a reference of its own.
  static HostRef retain(BrisolaObject object);
  ~HostRef();
  HostRef(HostRef&& other) noexcept : object_(other.release()) {}
  HostRef& operator=(HostRef&& other) noexcept;
  HostRef(const HostRef&) = delete;
  HostRef& operator=(const HostRef&) = delete;

  BrisolaObject get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  // Gives up the reference without releasing it.
  BrisolaObject release();

 private:
  explicit HostRef(BrisolaObject object) : object_(object) {}
  BrisolaObject object_ = nullptr;
};

class PluginHost {
 public:
  // The host version that plug-ins compare against their minimum.
  static constexpr double kHostVersion = 5.5;

  explicit PluginHost(double hostVersion = kHostVersion);
  ~PluginHost();
  PluginHost(const PluginHost&) = delete;
  PluginHost& operator=(const PluginHost&) = delete;

  // The host of the running program.
  static PluginHost& program();

  // Loads one plug-in library by absolute path (never the working folder or
  // a search path) and runs its main entry. False, with one log line, when
  // the path is not absolute, the library cannot be loaded or lacks the
  // entry. Classes it registers that cannot be accepted (unknown superclass,
  // wrong interface version) are refused and logged; the rest stay.
  bool load(const QString& absolutePath);

  struct Property {
    QByteArray name;
    QByteArray type;
    int fieldOffset = -1;  // within the class's own data; -1 for accessors
    bool readOnly = false;
    BrisolaFunction getter = nullptr;
    BrisolaFunction setter = nullptr;
  };
  struct Method {
    QByteArray declaration;
    uint32_t flags = 0;
    BrisolaFunction function = nullptr;
  };
  struct Class {
    QByteArray name;
    QByteArray superName;
    QByteArray interfaces;
    const Class* super = nullptr;
    int dataOffset = 0;  // of the class's own data within an object
    int dataSize = 0;
    void (*constructor)(BrisolaObject) = nullptr;
    void (*destructor)(BrisolaObject) = nullptr;
    std::vector<Property> properties;
    std::vector<Method> methods;
    void* kind = nullptr;  // the host's object kind for this class
  };

  // Registration order.
  const std::vector<std::unique_ptr<Class>>& classes() const { return classes_; }
  const std::vector<Method>& globals() const { return globals_; }
  const Class* findClass(const QByteArray& name) const;
  // The method registered under exactly `declaration` by the class or one
  // of its superclasses; null when there is none.
  BrisolaFunction findMethod(const QByteArray& className, const QByteArray& declaration) const;
  BrisolaFunction findGlobal(const QByteArray& declaration) const;
  // The interface versions the loaded plug-ins declared, in load order.
  const std::vector<int>& declaredVersions() const { return declaredVersions_; }

  // A new object of a registered class (null when the class is unknown):
  // every class's instance data zeroed, then the constructors from the root
  // class down.
  HostRef newObject(const QByteArray& className) const;
  // The class an object was made from; null for pictures, points etc.
  static const Class* classOf(BrisolaObject object);
  // The instance data of `cls` (the object's class or one of its bases).
  static void* instanceData(BrisolaObject object, const Class* cls);

  // Properties, looked up by exact name through the class chain. Setting an
  // object property retains the new value and releases the old one. False
  // or nullopt when the property is missing, of another type or read only.
  bool setInteger(BrisolaObject object, const QByteArray& name, int32_t value) const;
  std::optional<int32_t> integer(BrisolaObject object, const QByteArray& name) const;
  bool setDouble(BrisolaObject object, const QByteArray& name, double value) const;
  std::optional<double> real(BrisolaObject object, const QByteArray& name) const;
  bool setBoolean(BrisolaObject object, const QByteArray& name, bool value) const;
  std::optional<bool> boolean(BrisolaObject object, const QByteArray& name) const;
  bool setObject(BrisolaObject object, const QByteArray& name, BrisolaObject value) const;
  std::optional<HostRef> objectProperty(BrisolaObject object, const QByteArray& name) const;

  // Host objects of the program's own types. A picture handle shares the
  // program's Picture: nothing is copied.
  static HostRef wrapPicture(const PicturePtr& picture);
  static PicturePtr pictureOf(BrisolaObject object);
  // Takes over a picture reference a plug-in returned.
  static PicturePtr adoptPicture(BrisolaObject object);
  static HostRef newPoint(int32_t x, int32_t y);
  // An object implementing "OnProgress" of "IProgressHandler".
  static HostRef newProgressHandler(std::function<void(int32_t done, int32_t total)> onProgress);
  static int64_t referenceCount(BrisolaObject object);

  // The resolver handed to plug-ins (also usable by a test that plays a
  // plug-in).
  static BrisolaResolver resolver();

  // Replaces how the new-picture service makes pictures (an empty function
  // restores the default). For exercising a host that cannot create one.
  static void setPictureFactory(
      std::function<PicturePtr(int32_t width, int32_t height, int32_t depth)> factory);

 private:
  friend struct HostServices;
  void registerClass(BrisolaClassRecord* record);
  void registerGlobal(const BrisolaMethodRecord* record);
  const Property* findProperty(BrisolaObject object, const QByteArray& name, const Class** owner) const;
  void* fieldAddress(BrisolaObject object, const QByteArray& name, const char* type, bool forWriting,
                     const Property** property) const;

  double version_;
  QString loadingPath_;
  std::vector<std::unique_ptr<Class>> classes_;
  std::vector<Method> globals_;
  std::vector<int> declaredVersions_;
  std::vector<void*> libraries_;
};

}  // namespace platform
