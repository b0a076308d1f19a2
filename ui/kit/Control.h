#pragma once
// A window's control member: kit::Control<QLabel> StaticText1 is used as a
// pointer (StaticText1->setText(...), passed where a QLabel* is wanted) and
// as an accessor (StaticText1()). WindowBuilder::bind fills it by name; a
// window that makes a control by hand assigns it.
namespace kit {

template <class T>
class Control {
 public:
  T* operator->() const { return p_; }
  T* operator()() const { return p_; }
  operator T*() const { return p_; }
  T* get() const { return p_; }
  void reset(T* p) { p_ = p; }
  // For a control a window makes by hand.
  Control& operator=(T* p) {
    p_ = p;
    return *this;
  }

 private:
  T* p_ = nullptr;
};

}  // namespace kit
