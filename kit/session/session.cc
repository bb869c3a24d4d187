#include "kit/session/session.h"

namespace kit {

Session& ODSession() {
  static Session session;
  return session;
}

}  // namespace kit
