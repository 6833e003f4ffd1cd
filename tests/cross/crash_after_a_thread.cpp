// Ends one thread, then raises an access violation that nothing handles: the
// program must end with that exception's status, never with 0.
#include <windows.h>

#include <thread>

int main() {
  std::thread([] {}).join();
  RaiseException(EXCEPTION_ACCESS_VIOLATION, EXCEPTION_NONCONTINUABLE, 0, nullptr);
  return 0;
}
