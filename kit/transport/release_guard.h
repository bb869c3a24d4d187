// The guard each transport keeps over its descriptors: once released, reads
// and writes report a lost carrier and a second release does nothing, so
// the kit's exit and a destructor can both release.
#ifndef ZBX_KIT_TRANSPORT_RELEASE_GUARD_H_
#define ZBX_KIT_TRANSPORT_RELEASE_GUARD_H_

namespace kit {

class ReleaseGuard {
 protected:
  bool released() const { return released_; }
  // True the first time only: the caller then lets its descriptors go.
  bool BeginRelease() {
    if (released_) return false;
    released_ = true;
    return true;
  }

 private:
  bool released_ = false;
};

}  // namespace kit

#endif  // ZBX_KIT_TRANSPORT_RELEASE_GUARD_H_
