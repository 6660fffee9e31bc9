/*
 * The constructor saves the thread's signal mask as it blocks, and the destructor restores exactly
 * that mask, so holds can nest.
 */
#include "files/signals_held.h"

#include <initializer_list>

namespace files {

AsyncSignalsHeld::AsyncSignalsHeld() {
  sigset_t held;
  sigfillset(&held);
  for (const int fault : {SIGFPE, SIGSEGV, SIGBUS, SIGILL, SIGTRAP}) sigdelset(&held, fault);
  pthread_sigmask(SIG_BLOCK, &held, &unblocked_);
}

AsyncSignalsHeld::~AsyncSignalsHeld() {
  pthread_sigmask(SIG_SETMASK, &unblocked_, nullptr);
}

}  // namespace files
