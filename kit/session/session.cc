/*
 * Holds the one Session as a function-local static; nested AskingForKey scopes restore the flag
 * they found.
 */
#include "kit/session/session.h"

namespace kit {

Session& ODSession() {
  static Session session;
  return session;
}

AskingForKey::AskingForKey() : was_(ODSession().asking_for_key) {
  ODSession().asking_for_key = true;
}
AskingForKey::~AskingForKey() { ODSession().asking_for_key = was_; }

}  // namespace kit
