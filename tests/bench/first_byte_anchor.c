/* The start bench's anchor: a program that writes one byte to descriptor 3
   and waits to be killed, as the door does after its first byte. */
#include <unistd.h>

int main(void) {
  const char byte = 'x';
  if (write(3, &byte, 1) != 1) return 1;
  pause();
  return 0;
}
